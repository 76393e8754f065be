// Reading lines of a source file: positioning quickly on any line through
// the file offsets of every 20th line kept per module, tab expansion, and
// what is known about the file's end.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "symbols/source/source_search.h"

namespace melotax {

inline constexpr std::uint32_t kLastLineUnknown = 32767;
inline constexpr std::size_t kSourceLineMax = 1023;
// Column where source text starts on a code-pane row; tab stops count from the row's start.
inline constexpr std::uint32_t kSourceTextColumn = 5;

// Expands tabs to blanks up to the next multiple of the tab width (at least
// one blank), counting columns from startColumn; a width of 0 counts as 8.
// At most kSourceLineMax characters are kept.
std::string ExpandTabs(std::string_view text, std::uint32_t tabWidth, std::uint32_t startColumn = kSourceTextColumn);

// What the reader learns from and records into the symbol database per file.
class SourceIndex {
 public:
  virtual ~SourceIndex() = default;
  // The module of the file, 0 when the program has none of that name.
  virtual std::uint32_t FindModule(std::string_view file) = 0;
  // Highest line the module's line records name.
  virtual std::uint32_t HighestLine(std::uint32_t module) = 0;
  // Slot j holds the file offset of the start of line 20 x (j + 1), lines
  // counted from 0; 0 while unknown. Slots outside the table read 0 and ignore writes.
  virtual std::uint32_t OffsetSlot(std::uint32_t module, std::uint32_t slot) = 0;
  virtual void SetOffsetSlot(std::uint32_t module, std::uint32_t slot, std::uint32_t offset) = 0;
};

// One line as the reader produced it.
struct SourceText {
  std::string text;       // tabs expanded, at most kSourceLineMax characters
  bool endsFile = false;  // the file ended on this line (no line feed after it)
};

class SourceReader {
 public:
  SourceReader(SourceLocator& locator, SourceIndex& index) : locator_(locator), index_(index) {}
  ~SourceReader() { Close(); }
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  std::uint16_t tabWidth = 8;

  // Line (from 1) of the file; nullopt when the file has fewer lines, or is
  // missing and the line lies beyond what the program's line records cover.
  // A missing file gives empty lines below that.
  std::optional<SourceText> Line(std::string_view file, std::uint32_t line);
  // Reads the file to its end so that its last line is known.
  std::uint32_t ReadToEnd(std::string_view file);

  // What is known about the file last asked for.
  std::uint32_t LastLine() const { return lastLine_; }
  bool Missing() const { return missing_; }
  // The file no longer matches the program's line information (it is
  // shorter, or a remembered line offset no longer starts a line).
  bool Changed() const { return changed_; }
  const std::string& FileName() const { return name_; }

  // Closes the file; the next request opens it again where it left off.
  void Close();
  // Forgets the file altogether (after a symbol reset).
  void Reset();

 private:
  static constexpr std::size_t kBufferBytes = 4096;
  static constexpr int kEndOfFile = 26;

  bool Select(std::string_view file);
  bool Reopen();
  void SeekToward(std::uint32_t line);
  bool ValidLineStart(std::uint32_t offset);
  void SeekTo(std::uint32_t offset, std::uint32_t line);
  int NextByte();
  bool SkipLine();
  SourceText ReadLineText(bool& hitEnd);
  void ReachedEnd();

  SourceLocator& locator_;
  SourceIndex& index_;

  std::string name_;
  std::uint32_t module_ = 0;
  std::uint32_t range_ = 0;  // lines whose offsets may be recorded
  std::uint32_t lastLine_ = kLastLineUnknown;
  bool missing_ = false;
  bool changed_ = false;

  std::FILE* file_ = nullptr;
  bool positioned_ = false;  // counter_ and offset_ describe the open stream
  std::array<unsigned char, kBufferBytes> buffer_{};
  std::size_t bufferPos_ = 0, bufferCount_ = 0;
  bool atEnd_ = false;
  std::uint32_t counter_ = 0;  // lines passed (0-based line the reader stands at)
  std::uint32_t offset_ = 0;   // file offset of the next byte
};

}  // namespace melotax
