#pragma once
// Two texts and a value the frame keeps for its lifetime.
#include <cstdint>
#include <string>

namespace melotax {

class HBPdat {
 public:
  HBPdat() : text1_("1"), value_(2) {}
  // Copy a text into the caller's buffer of the given size (NUL-terminated).
  void GetText1(char* out, std::size_t size) const { CopyOut(text1_, out, size); }
  void GetText2(char* out, std::size_t size) const { CopyOut(text2_, out, size); }
  std::uint16_t GetValue() const { return value_; }
  void Set(const std::string& text1, const std::string& text2, std::uint16_t value) {
    text1_ = text1.substr(0, kTextBytes - 1);
    text2_ = text2.substr(0, kTextBytes - 1);
    value_ = value;
  }

 private:
  static constexpr std::size_t kTextBytes = 1024;
  static void CopyOut(const std::string& text, char* out, std::size_t size) {
    if (!size) return;
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    text.copy(out, n);
    out[n] = '\0';
  }
  std::string text1_, text2_;
  std::uint16_t value_;
};

}  // namespace melotax
