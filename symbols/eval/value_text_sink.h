// Where formatted values and listings go: the console in the command task, a
// string in tests and in window line providers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace melotax {

class ValueTextSink {
 public:
  virtual ~ValueTextSink() = default;
  virtual void Put(std::string_view text) = 0;
  // The output row has reached the screen width: long values stop there.
  virtual bool RowFull() const = 0;
};

// Collects the text; a row is full at `width` characters since the last line break.
class StringTextSink : public ValueTextSink {
 public:
  explicit StringTextSink(size_t width = 200) : width_(width) {}
  void Put(std::string_view text) override { text_ += text; }
  bool RowFull() const override {
    size_t lineStart = text_.rfind('\n');
    size_t column = lineStart == std::string::npos ? text_.size() : text_.size() - lineStart - 1;
    return column >= width_;
  }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
  size_t width_;
};

}  // namespace melotax
