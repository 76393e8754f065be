// The ring of recently shown lines of the code window's file, which serves
// the window's repaint and word picking without reading the file again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace melotax {

class SourceLineRing {
 public:
  static constexpr std::uint32_t kSlots = 155;

  // Consecutive lines extend the ring at either end (dropping the line at the
  // far end when full); a line held already is ignored; any other line
  // restarts the ring with that line alone.
  void Put(std::uint32_t line, std::string_view text);
  // The text of a line held, or null.
  const std::string* Get(std::uint32_t line) const;
  // Empties the ring when the file differs from the one it holds (or is empty).
  void UseFile(std::string_view file);
  void Clear();

 private:
  std::array<std::string, kSlots> slots_{};
  std::string file_;
  std::uint32_t first_ = 0, last_ = 0;  // first 0: empty
  std::uint32_t head_ = 0, tail_ = 0;   // slots of the first and last line
};

}  // namespace melotax
