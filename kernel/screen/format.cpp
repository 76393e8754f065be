/*
 * Formats printf-style text one character at a time into a FormatSink, so the same code serves the
 * console and bounded buffers. FormatOutput parses each conversion, turns its argument into a
 * ConvertedText and then applies precision and padding in one common tail. Digits are built
 * backwards in a local array, while target strings stay in target memory and are read through
 * Hooks as they are printed. PrintfTargetMode is read once for the conversion character and again
 * at each %s, so it must not change during a call.
 */
#include "kernel/screen/format.h"

#include <algorithm>

#include "kernel/services/subsystem_hooks.h"

namespace melotax {

std::uint16_t PrintfTargetMode = 0;

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Reads a decimal field or '*' (next argument) and clamps it.
int ReadField(const char*& p, std::span<const FormatArg> args, std::size_t& next) {
  long value = 0;
  if (*p == '*') {
    ++p;
    value = next < args.size() ? static_cast<std::int32_t>(args[next].word) : 0;
    ++next;
    // A negative '*' argument counts as 0; it does not switch to left alignment as in C.
    if (value < 0) value = 0;
  } else {
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + (*p++ - '0');
      // Clamping inside the loop keeps a long run of digits from overflowing value.
      if (value > kFormatFieldLimit) value = kFormatFieldLimit;
    }
  }
  return value > kFormatFieldLimit ? kFormatFieldLimit : static_cast<int>(value);
}

// The text of one conversion: either a run of bytes or a target string.
struct ConvertedText {
  const char* bytes = nullptr;
  std::uint32_t targetAddress = 0;
  bool fromTarget = false;
  std::size_t length = 0;

  // A target string is read byte by byte a second time here, after TargetLength has measured it;
  // no copy is held.
  char At(std::size_t i) const {
    return fromTarget ? static_cast<char>(Hooks.ReadTarget8(targetAddress + static_cast<std::uint32_t>(i))) : bytes[i];
  }
};

ConvertedText Digits(const char* start, const char* end) {
  ConvertedText text;
  text.bytes = start;
  text.length = static_cast<std::size_t>(end - start);
  return text;
}

std::size_t HostLength(const char* text, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

std::size_t TargetLength(std::uint32_t address, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && Hooks.ReadTarget8(address + static_cast<std::uint32_t>(n)) != 0) ++n;
  return n;
}

}  // namespace

char* FormatUnsigned(std::uint32_t value, unsigned radix, char* end) {
  char* p = end;
  // A radix outside 2 to 16 falls back to 10, which also keeps the index within kDigits.
  if (radix < 2 || radix > 16) radix = 10;
  // The body runs once even for 0, which therefore gives "0" and not an empty text.
  do {
    *--p = kDigits[value % radix];
    value /= radix;
  } while (value != 0);
  return p;
}

char* FormatSigned(std::int32_t value, unsigned radix, char* end) {
  if (value >= 0) return FormatUnsigned(static_cast<std::uint32_t>(value), radix, end);
  // Negate in unsigned arithmetic so that INT32_MIN works.
  char* p = FormatUnsigned(0u - static_cast<std::uint32_t>(value), radix, end);
  *--p = '-';
  return p;
}

void FormatOutput(FormatSink& sink, const char* format, std::span<const FormatArg> args) {
  const char conversion = PrintfTargetMode ? '&' : '%';
  std::size_t next = 0;
  // A missing argument reads as 0, so a format with too many conversions does not run past the
  // span.
  auto word = [&]() -> std::uint32_t { return next < args.size() ? args[next++].word : (next++, 0u); };

  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != conversion) {
      sink.Put(*p);
      continue;
    }
    ++p;
    bool left = false;
    char fill = ' ';
    if (*p == '-') {
      left = true;
      ++p;
    } else if (*p == '0') {
      fill = '0';
      ++p;
    }
    const int width = ReadField(p, args, next);
    int precision = kFormatFieldLimit;
    if (*p == '.') {
      ++p;
      precision = ReadField(p, args, next);
    }
    // Every integer argument is one 32-bit word, so 'l' changes nothing and is skipped.
    if (*p == 'l') ++p;
    // A format that ends inside a conversion stops here, before the loop's ++p could step past the
    // NUL.
    if (*p == '\0') break;

    char number[40];
    char* const end = number + sizeof number;
    ConvertedText text;
    switch (*p) {
      case 'd':
        text = Digits(FormatSigned(static_cast<std::int32_t>(word()), 10, end), end);
        break;
      case 'u':
        text = Digits(FormatUnsigned(word(), 10, end), end);
        break;
      case 'o':
        text = Digits(FormatUnsigned(word(), 8, end), end);
        break;
      case 'x':
      case 'X':
        text = Digits(FormatUnsigned(word(), 16, end), end);
        break;
      case 'c':
        number[0] = static_cast<char>(word() & 0xFF);
        text.bytes = number;
        text.length = 1;
        break;
      case 's':
        if (PrintfTargetMode) {
          text.fromTarget = true;
          text.targetAddress = word();
          text.length = TargetLength(text.targetAddress,
                                     std::min<std::size_t>(kTargetStringLimit, static_cast<std::size_t>(precision)));
        } else {
          const char* s = next < args.size() ? args[next].text : nullptr;
          ++next;
          text.bytes = s ? s : "";
          text.length = HostLength(text.bytes, static_cast<std::size_t>(precision));
        }
        break;
      // A doubled conversion character also ends up here: "%%" prints one '%', and "&&" one '&' in
      // target mode.
      default:
        // An unknown letter prints itself and consumes nothing.
        number[0] = *p;
        text.bytes = number;
        text.length = 1;
        break;
    }
    // Precision cuts numbers as well as strings, keeping the leftmost characters: "%.2d" of 1234
    // prints "12".
    if (text.length > static_cast<std::size_t>(precision)) text.length = static_cast<std::size_t>(precision);

    int pad = width > static_cast<int>(text.length) ? width - static_cast<int>(text.length) : 0;
    if (!left)
      for (; pad > 0; --pad) sink.Put(fill);
    for (std::size_t i = 0; i < text.length; ++i) sink.Put(text.At(i));
    for (; pad > 0; --pad) sink.Put(' ');
  }
}

namespace {

class BufferSink final : public FormatSink {
 public:
  BufferSink(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  void Put(char ch) override {
    // One place stays free for the NUL, so a capacity of 8 stores seven characters. Adding to
    // count_ rather than subtracting from capacity_ keeps a capacity of 0 from wrapping.
    if (count_ + 1 < capacity_) buffer_[count_++] = ch;
  }
  std::size_t Finish() {
    if (capacity_ > 0) buffer_[count_] = '\0';
    return count_;
  }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t count_ = 0;
};

}  // namespace

std::size_t FormatToBufferV(char* buffer, std::size_t capacity, const char* format, std::span<const FormatArg> args) {
  BufferSink sink(buffer, capacity);
  FormatOutput(sink, format, args);
  return sink.Finish();
}

}  // namespace melotax
