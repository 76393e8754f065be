/*
 * Serves single source lines by number from a file that is read forward in buffered blocks. Line
 * selects the file, seeks to the nearest remembered offset, skips to the wanted line and reads it.
 * counter_ is the number of lines passed and offset_ the byte position that goes with it; both
 * feed the index, which remembers an offset every 20 lines. Whatever moves the file position must
 * end in SeekTo, which discards the buffer.
 */
#include "symbols/source/source_reader.h"

#include <algorithm>

namespace melotax {

namespace {

constexpr std::uint32_t kOffsetStride = 20;
// A missing file still shows numbered empty lines a little past the last indexed one.
constexpr std::uint32_t kMissingFileSlack = 9;
constexpr std::uint32_t kDefaultTabWidth = 8;

}  // namespace

std::string ExpandTabs(std::string_view text, std::uint32_t tabWidth, std::uint32_t startColumn) {
  const std::uint32_t width = tabWidth != 0 ? tabWidth : kDefaultTabWidth;
  std::string out;
  for (char c : text) {
    if (out.size() >= kSourceLineMax) break;
    if (c != '\t') {
      out.push_back(c);
      continue;
    }
    const std::uint32_t column = startColumn + static_cast<std::uint32_t>(out.size());
    // At column 2 with width 8 this gives 6 blanks; at column 8 a full 8.
    const std::uint32_t blanks = width - column % width;
    out.append(std::min<std::size_t>(blanks, kSourceLineMax - out.size()), ' ');
  }
  return out;
}

void SourceReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  positioned_ = false;
}

void SourceReader::Reset() {
  Close();
  name_.clear();
  module_ = range_ = 0;
  lastLine_ = kLastLineUnknown;
  missing_ = changed_ = false;
}

// Makes the file the current one; false when it is missing.
bool SourceReader::Select(std::string_view file) {
  if (file != name_) {
    Reset();
    name_ = std::string(file);
    module_ = index_.FindModule(file);
    // Rounded down to the stride: a highest line of 45 gives 40.
    range_ = module_ != 0 ? index_.HighestLine(module_) / kOffsetStride * kOffsetStride : 0;
  } else if (file_ != nullptr || missing_) {
    // The answer for this name is already known, so a missing file is not searched for again.
    return !missing_;
  }
  if (!Reopen()) {
    missing_ = true;
    // Added once per selection, because missing_ stops a second pass. A highest line of 45 gives
    // 49 empty lines, and a file without a module gives 9.
    range_ += kMissingFileSlack;
    return false;
  }
  return true;
}

bool SourceReader::Reopen() {
  file_ = locator_.Open(name_);
  positioned_ = false;
  return file_ != nullptr;
}

void SourceReader::SeekTo(std::uint32_t offset, std::uint32_t line) {
  std::fseek(file_, static_cast<long>(offset), SEEK_SET);
  bufferPos_ = bufferCount_ = 0;
  atEnd_ = false;
  counter_ = line;
  offset_ = offset;
  positioned_ = true;
}

// A remembered offset must still lie inside the file and follow a line feed.
bool SourceReader::ValidLineStart(std::uint32_t offset) {
  // Needs an offset above 0. It moves the file position behind the buffer's back, so a SeekTo must
  // follow.
  if (std::fseek(file_, static_cast<long>(offset) - 1, SEEK_SET) != 0) return false;
  return std::fgetc(file_) == '\n';
}

void SourceReader::SeekToward(std::uint32_t line) {
  // Slot k - 1 holds the offset after k * 20 lines. To pass 47 lines with range_ 60, k is 2 and
  // slot 1 leads to line count 40, leaving 7 to skip.
  std::uint32_t k = std::min(line, range_) / kOffsetStride;
  if (positioned_ && !atEnd_ && counter_ <= line && counter_ >= k * kOffsetStride) return;  // read on from here
  while (k > 0 && index_.OffsetSlot(module_, k - 1) == 0) --k;
  std::uint32_t offset = k > 0 ? index_.OffsetSlot(module_, k - 1) : 0;
  if (k > 0 && !ValidLineStart(offset)) {
    changed_ = true;
    // One bad offset means the file was edited, so none of the others can be relied on and reading
    // restarts at the top.
    for (std::uint32_t slot = 0; slot < range_ / kOffsetStride; ++slot) index_.SetOffsetSlot(module_, slot, 0);
    k = 0;
    offset = 0;
  }
  SeekTo(offset, k * kOffsetStride);
}

int SourceReader::NextByte() {
  if (atEnd_) return kEndOfFile;
  if (bufferPos_ == bufferCount_) {
    bufferCount_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    bufferPos_ = 0;
    if (bufferCount_ == 0) {
      atEnd_ = true;
      return kEndOfFile;
    }
  }
  const int byte = buffer_[bufferPos_++];
  ++offset_;
  // The byte has the same value as the end result, so callers test for one value only.
  if (byte == kEndOfFile) atEnd_ = true;  // Ctrl+Z ends a text file
  return byte;
}

// Passes one line; false when the file ended before a line feed (a last
// line without one still counts).
bool SourceReader::SkipLine() {
  for (bool any = false;; any = true) {
    const int byte = NextByte();
    if (byte == kEndOfFile) {
      if (any) ++counter_;
      return false;
    }
    if (byte != '\n') continue;
    ++counter_;
    // Remembered in passing, so later seeks start closer.
    if (counter_ % kOffsetStride == 0 && counter_ < range_)
      index_.SetOffsetSlot(module_, counter_ / kOffsetStride - 1, offset_);
    return true;
  }
}

SourceText SourceReader::ReadLineText(bool& hitEnd) {
  std::string raw;
  int byte = NextByte();
  // True only when not even one byte was left, which tells the end of the file from an empty last
  // line.
  hitEnd = byte == kEndOfFile;
  while (byte != kEndOfFile && byte != '\n' && byte != '\r') {
    // A longer line is cut, but its bytes are still consumed to keep the line count right.
    if (raw.size() < kSourceLineMax) raw.push_back(static_cast<char>(byte));
    byte = NextByte();
  }
  while (byte == '\r') byte = NextByte();  // after a CR, up to the line feed
  while (byte != kEndOfFile && byte != '\n') byte = NextByte();
  SourceText line{ExpandTabs(raw, tabWidth), byte == kEndOfFile};
  if (byte == '\n') {
    ++counter_;
    if (counter_ % kOffsetStride == 0 && counter_ < range_)
      index_.SetOffsetSlot(module_, counter_ / kOffsetStride - 1, offset_);
  }
  return line;
}

// The file ends before the reader's line: its last line is the count passed.
void SourceReader::ReachedEnd() {
  lastLine_ = counter_;
  // The index knows lines that the file does not have, so the file differs from the one indexed.
  if (module_ != 0 && index_.HighestLine(module_) > lastLine_) changed_ = true;
}

std::optional<SourceText> SourceReader::Line(std::string_view file, std::uint32_t line) {
  if (line == 0) return std::nullopt;
  const std::uint32_t n = line - 1;
  if (!Select(file)) {
    if (n >= range_) {
      lastLine_ = range_;
      return std::nullopt;
    }
    return SourceText{};
  }
  if (lastLine_ != kLastLineUnknown && line > lastLine_) return std::nullopt;
  // atEnd_ forces a seek because a last line without a line feed leaves counter_ one short.
  if (!positioned_ || atEnd_ || counter_ != n) SeekToward(n);
  while (counter_ < n) {
    if (!SkipLine()) {
      ReachedEnd();
      return std::nullopt;
    }
  }
  bool emptyAtEnd = false;
  SourceText text = ReadLineText(emptyAtEnd);
  // In a file that ends with a line feed, asking for the line after it lands here, and counter_ is
  // already the last line.
  if (emptyAtEnd) {
    ReachedEnd();
    return std::nullopt;
  }
  if (text.endsFile) {
    // Here the line feed was absent, so counter_ was not raised and the line's own number is the
    // last.
    lastLine_ = line;
    if (module_ != 0 && index_.HighestLine(module_) > lastLine_) changed_ = true;
  }
  return text;
}

std::uint32_t SourceReader::ReadToEnd(std::string_view file) {
  for (std::uint32_t line = 1; lastLine_ == kLastLineUnknown; ++line) {
    if (!Line(file, line)) break;
  }
  return lastLine_;
}

}  // namespace melotax
