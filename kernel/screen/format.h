// The program's own printf-style formatter. Every argument is one 32-bit
// word, except that %s of a host text carries the text itself.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace melotax {

struct FormatArg {
  std::uint32_t word = 0;
  const char* text = nullptr;

  FormatArg() = default;
  template <std::integral T>
  FormatArg(T value) : word(static_cast<std::uint32_t>(value)) {}
  FormatArg(const char* s) : text(s) {}
  FormatArg(char* s) : text(s) {}
  FormatArg(const std::string& s) : text(s.c_str()) {}
};

// Receives the formatter's characters one at a time.
class FormatSink {
 public:
  virtual void Put(char ch) = 0;

 protected:
  ~FormatSink() = default;
};

// 1 while the PRINTF statement formats: '&' is the conversion character and
// %s takes a target address.
extern std::uint16_t PrintfTargetMode;

// Longest text that "&s" reads from target memory; a target string without a
// terminating zero must not run on for ever.
inline constexpr std::size_t kTargetStringLimit = 1024;

// Width and precision are clamped to this, so a stray "*" argument cannot
// make one conversion print gigabytes.
inline constexpr int kFormatFieldLimit = 32767;

void FormatOutput(FormatSink& sink, const char* format, std::span<const FormatArg> args);

// Writes the digits of value right to left ending just before end; returns
// the start. The buffer must hold 33 characters before end.
char* FormatSigned(std::int32_t value, unsigned radix, char* end);
char* FormatUnsigned(std::uint32_t value, unsigned radix, char* end);

// Formats into buffer (capacity bytes including the NUL); returns the number
// of characters stored. Output beyond the capacity is dropped.
std::size_t FormatToBufferV(char* buffer, std::size_t capacity, const char* format, std::span<const FormatArg> args);

template <typename... Args>
std::size_t FormatToBuffer(char* buffer, std::size_t capacity, const char* format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  return FormatToBufferV(buffer, capacity, format, std::span(list, sizeof...(Args)));
}

}  // namespace melotax
