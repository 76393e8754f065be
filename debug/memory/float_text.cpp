/*
 * Converts floating-point values between host doubles, raw bit patterns, the 80-bit extended
 * format, fixed-width text and target memory. Extended values pass through a double on their way
 * to text, and are written to the target from one, so both carry double precision at most. The
 * target readers and writers order bytes or words by TargetLittleEndian, while the bit conversions
 * work on whole integers and need no byte order.
 */
#include "debug/memory/float_text.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "access/target_memory.h"
#include "kernel/services/error_report.h"
#include "kernel/task/startup_options.h"

namespace melotax {

namespace {

// Added to a double's biased exponent it gives the extended one: 1.0 has 1023, which becomes
// 16383.
constexpr int kExtendedBiasDelta = 15360;  // 16383 - 1023
constexpr int kDoubleExponentMax = 2047;

// Rewrites the exponent of a "%.*e" text to exactly `width` digits (at least).
std::string FixExponent(const std::string& text, int width) {
  // Only leading zeros are removed, so a wide exponent keeps its digits: for width 2, "e+007"
  // becomes "e+07" but "e+100" stays. A text without an exponent comes back unchanged.
  const std::size_t e = text.find_first_of("eE");
  if (e == std::string::npos || e + 1 >= text.size()) return text;
  const char sign = text[e + 1];
  std::size_t digitsAt = e + 1;
  if (sign == '+' || sign == '-') ++digitsAt;
  std::string digits = text.substr(digitsAt);
  while (digits.size() > 1 && digits[0] == '0' && static_cast<int>(digits.size()) > width) digits.erase(0, 1);
  while (static_cast<int>(digits.size()) < width) digits.insert(0, 1, '0');
  return text.substr(0, e) + "e" + (sign == '-' ? '-' : '+') + digits;
}

std::string PadLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

double FloatToDouble(std::uint32_t bits) { return static_cast<double>(std::bit_cast<float>(bits)); }

std::uint32_t DoubleToFloat(double value) { return std::bit_cast<std::uint32_t>(static_cast<float>(value)); }

std::uint64_t DoubleBits(double value) { return std::bit_cast<std::uint64_t>(value); }

double DoubleFromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

std::string FormatDouble(double value, int digits) {
  // A finite number already fills these widths ("1.000000e+00" is 12 characters), so the padding
  // only shows on nan and inf. A negative number is one character longer than a positive one.
  const std::size_t width = digits == 15 ? 21 : 12;
  // The sign of a NaN has to come from signbit, since comparing a NaN with 0 is false.
  if (std::isnan(value)) return PadLeft(std::signbit(value) ? "-nan" : "nan", width);
  if (std::isinf(value)) return PadLeft(value < 0 ? "-inf" : "inf", width);
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", digits == 15 ? 15 : 6, value);
  return PadLeft(FixExponent(text, digits == 15 ? 3 : 2), width);
}

bool ParseDouble(const char* text, double& value) {
  char* end = nullptr;
  const double result = std::strtod(text, &end);
  // When strtod takes no characters, value is left as it was.
  if (end == text) return false;
  value = result;
  return true;
}

ExtendedFloat DoubleToExtended(double value) {
  const std::uint64_t bits = DoubleBits(value);
  const auto sign = static_cast<std::uint16_t>((bits >> 63) << 15);
  const auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0 && fraction == 0) return {0, sign};
  // The extended format stores the leading 1 that a double implies, so bit 63 is set and the 52
  // fraction bits move up to end at bit 62. For 1.5 this gives mantissa C000000000000000 and
  // exponent 3FFF.
  return {std::uint64_t{1} << 63 | fraction << 11, static_cast<std::uint16_t>(sign | (exponent + kExtendedBiasDelta))};
}

int ExtendedToDouble(const ExtendedFloat& extended, double& value) {
  std::uint64_t mantissa = extended.mantissa;
  int exponent = extended.signExponent & 0x7FFF;
  const std::uint64_t sign = static_cast<std::uint64_t>(extended.signExponent >> 15) << 63;
  int shifts = 0;
  while (mantissa != 0 && (mantissa >> 63) == 0 && shifts <= 62) mantissa <<= 1, ++shifts, --exponent;
  // The loop above moves the highest set bit up to bit 63 and lowers the exponent to match. A
  // mantissa with nothing to bring up becomes a zero that keeps its sign.
  if (mantissa == 0 || shifts > 62) {
    value = DoubleFromBits(sign);
    return 0;
  }
  exponent -= kExtendedBiasDelta;
  if (exponent < 0) exponent = 0;
  // value is not written on overflow, so the result must be checked before it is used.
  if (exponent > kDoubleExponentMax) return 1;
  // The left shift drops the explicit leading 1, and the right shift leaves 52 fraction bits. The
  // 11 lowest mantissa bits are cut off, not rounded.
  const std::uint64_t fraction = (mantissa << 1) >> 12;
  value = DoubleFromBits(sign | static_cast<std::uint64_t>(exponent) << 52 | fraction);
  return 0;
}

std::string FormatExtended(const ExtendedFloat& extended, int digits) {
  double value = 0;
  // The text is 21 characters wide, the field width FormatDouble uses for 15 digits.
  if (ExtendedToDouble(extended, value) != 0) return "      ???            ";
  return FormatDouble(value, digits);
}

ExtendedFloat ExtendedFromTargetBytes(const std::uint8_t* bytes) {
  std::uint8_t ordered[kExtendedBytes];
  // Brings the bytes into least-significant-first order whatever the target. Big-endian 3F FF 80
  // 00 ... ends with 3F in ordered[9] and FF in ordered[8], so signExponent is 3FFF.
  for (int i = 0; i < kExtendedBytes; ++i) ordered[i] = bytes[TargetLittleEndian ? i : kExtendedBytes - 1 - i];
  ExtendedFloat value;
  for (int i = 7; i >= 0; --i) value.mantissa = value.mantissa << 8 | ordered[i];
  value.signExponent = static_cast<std::uint16_t>(ordered[8] | ordered[9] << 8);
  return value;
}

ExtendedFloat ReadTargetExtended(std::uint32_t address) {
  std::uint8_t bytes[kExtendedBytes];
  ReadTargetMemory(bytes, address, kExtendedBytes);
  return ExtendedFromTargetBytes(bytes);
}

void WriteTargetExtended(std::uint32_t address, double value) {
  const ExtendedFloat extended = DoubleToExtended(value);
  std::uint8_t ordered[kExtendedBytes];
  for (int i = 0; i < 8; ++i) ordered[i] = static_cast<std::uint8_t>(extended.mantissa >> (8 * i));
  ordered[8] = static_cast<std::uint8_t>(extended.signExponent);
  ordered[9] = static_cast<std::uint8_t>(extended.signExponent >> 8);
  std::uint8_t bytes[kExtendedBytes];
  for (int i = 0; i < kExtendedBytes; ++i) bytes[TargetLittleEndian ? i : kExtendedBytes - 1 - i] = ordered[i];
  WriteTargetMemory(bytes, address, kExtendedBytes);
  // The comparison uses bytes already in target order, so the read-back needs no conversion.
  std::uint8_t back[kExtendedBytes];
  ReadTargetMemory(back, address, kExtendedBytes);
  if (std::memcmp(back, bytes, kExtendedBytes) != 0) ErrorFlag = ErrFailed;
}

double ReadTargetDouble(std::uint32_t address) {
  const std::uint32_t first = ReadTarget32(address);
  const std::uint32_t second = ReadTarget32(address + 4);
  // The word order follows the target: 1.0 has its high word 3FF00000 at address on a big-endian
  // target and at address + 4 on a little-endian one.
  const std::uint64_t high = TargetLittleEndian ? second : first;
  const std::uint64_t low = TargetLittleEndian ? first : second;
  return DoubleFromBits(high << 32 | low);
}

void WriteTargetDouble(std::uint32_t address, double value) {
  const std::uint64_t bits = DoubleBits(value);
  const auto high = static_cast<std::uint32_t>(bits >> 32);
  const auto low = static_cast<std::uint32_t>(bits);
  WriteVerify32(address, TargetLittleEndian ? low : high);
  WriteVerify32(address + 4, TargetLittleEndian ? high : low);
}

}  // namespace melotax
