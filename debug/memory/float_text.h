// Floating-point helpers shared by the memory dump and edit commands, the
// number conversion command and the register displays.
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

double FloatToDouble(std::uint32_t bits);
std::uint32_t DoubleToFloat(double value);
std::uint64_t DoubleBits(double value);
double DoubleFromBits(std::uint64_t bits);

// digits 6: "%#12.6e" with a two-digit exponent; digits 15: "%#21.15e" with a
// three-digit exponent. The same text on every host.
std::string FormatDouble(double value, int digits);
// A decimal floating-point text; false when it is not one.
bool ParseDouble(const char* text, double& value);

// The 80-bit extended format (sign, 15-bit exponent, explicit leading bit).
struct ExtendedFloat {
  std::uint64_t mantissa = 0;
  std::uint16_t signExponent = 0;
};
ExtendedFloat DoubleToExtended(double value);
// 1 on overflow (the exponent does not fit a double), else 0.
int ExtendedToDouble(const ExtendedFloat& extended, double& value);
std::string FormatExtended(const ExtendedFloat& extended, int digits);

// An extended value in target memory: 10 bytes, least significant first on a
// little-endian target, the sign and exponent first on a big-endian one.
inline constexpr int kExtendedBytes = 10;
ExtendedFloat ExtendedFromTargetBytes(const std::uint8_t* bytes);
ExtendedFloat ReadTargetExtended(std::uint32_t address);
// Writes and verifies (the command error flag on a mismatch).
void WriteTargetExtended(std::uint32_t address, double value);

// A double in target memory: two 32-bit words in the target's order.
double ReadTargetDouble(std::uint32_t address);
// Writes and verifies (the command error flag on a mismatch).
void WriteTargetDouble(std::uint32_t address, double value);

}  // namespace melotax
