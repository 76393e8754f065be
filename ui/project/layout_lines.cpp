/*
 * Turns the lines of a layout section into the global window records, bar state and view options,
 * and back. Reading goes from ApplyLayoutLines, which cuts out each line, through FindLayoutKey to
 * ApplyLayoutLine, which takes the values group by group. FormatLayoutSection writes the same
 * groups in the same order, so a field added to one side needs its place in the other. Nothing
 * here opens the project file; callers pass and receive text.
 */
#include "ui/project/layout_lines.h"

#include <cstdio>

#include "debug/registers/register_table.h"
#include "debug/trace/trace_display.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/byte_primitives.h"
#include "kernel/services/string_table.h"
#include "ui/project/layout_options.h"
#include "ui/project/layout_values.h"
#include "kernel/task/window_kinds.h"
#include "ui/windows/window_settings.h"

namespace melotax::ui {

namespace {

constexpr int kBarKeyFirst = kToolBarKey;
constexpr int kBarKeyLast = kOptWinKey;

std::string_view KeyText(int key) { return StringText(static_cast<std::uint16_t>(kLayoutKeyBase + key)); }

// Reads the next value group; true when it held exactly `count` values.
bool Next(std::string_view& cursor, LayoutValueList& values, int count) {
  // The parser's error codes are negative and so never equal a count. Even on a mismatch the
  // cursor has moved and values may be overwritten, so callers stop there.
  return ParseLayoutValues(values, cursor) == count;
}

// The face name runs to the line's end, at most kFaceNameMax bytes, never
// ending inside a double-byte character.
std::string FaceName(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  return std::string(text.substr(0, WholeCharacterPrefix(text, kFaceNameMax)));
}

// Each group is stored before the next is read: a line ending after [0,0,620,316],0 changes the
// rectangle and show state and keeps the rest.
void ApplyWindowLine(WindowSettings& s, std::string_view cursor) {
  LayoutValueList v{};
  auto byte = [](std::int32_t value) { return static_cast<std::uint8_t>(value); };
  if (!Next(cursor, v, 4)) return;
  s.rect = {v[0], v[1], v[2], v[3]};
  if (!Next(cursor, v, 1)) return;
  s.showState = byte(v[0]);
  if (!Next(cursor, v, 1)) return;
  s.zOrder = byte(v[0]);
  if (!Next(cursor, v, 3)) return;
  s.background = static_cast<std::uint32_t>(v[0]);
  s.text = static_cast<std::uint32_t>(v[1]);
  s.highlight = static_cast<std::uint32_t>(v[2]);
  if (!Next(cursor, v, 1)) return;
  s.flags = byte(v[0]);
  if (!Next(cursor, v, 9)) return;
  s.fontHeight = v[0];
  s.fontWidth = v[1];
  s.fontWeight = v[2];
  s.italic = byte(v[3]);
  s.outPrecision = byte(v[4]);
  s.clipPrecision = byte(v[5]);
  s.quality = byte(v[6]);
  s.pitchAndFamily = byte(v[7]);
  s.charSet = byte(v[8]);
  // The parser leaves the comma after the last list in place. Without it the old face name stays;
  // with nothing behind it the name becomes empty.
  if (!cursor.empty() && cursor.front() == ',') s.faceName = FaceName(cursor.substr(1));
}

void ApplyToolBarLine(std::string_view cursor) {
  LayoutValueList v{};
  if (!Next(cursor, v, 1)) return;
  ToolBarFlags = static_cast<std::uint16_t>(v[0]);
  // Ids are taken until one fails to parse or 63 are stored, which leaves the last of the 64
  // entries for the end mark. For =5,406,407 the flags are 5 and the list is 406, 407, end.
  std::size_t n = 0;
  while (n + 1 < ToolBarButtons.size() && Next(cursor, v, 1)) ToolBarButtons[n++] = v[0];
  ToolBarButtons[n] = kToolBarEnd;
}

// snprintf answers the full length even when it cuts, so the text made here must stay under 512
// bytes; the face name is joined outside.
std::string Format(const char* format, auto... values) {
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, format, values...);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string WindowLine(int record) {
  const WindowSettings& s = WindowSettingsTable()[static_cast<std::size_t>(record)];
  unsigned b = s.showState, z = s.zOrder, f = s.flags;
  // Colours go out as signed numbers, 0xFFFFFFFF as -1, and the reader's cast restores the same 32
  // bits.
  return std::string(KeyText(record)) +
         Format("=[%d,%d,%d,%d],%u,%u,[%ld,%ld,%ld],%u,[%d,%d,%d,%u,%u,%u,%u,%u,%u],", s.rect.left, s.rect.top,
                s.rect.right, s.rect.bottom, b, z, static_cast<long>(static_cast<std::int32_t>(s.background)),
                static_cast<long>(static_cast<std::int32_t>(s.text)),
                static_cast<long>(static_cast<std::int32_t>(s.highlight)), f, s.fontHeight, s.fontWidth, s.fontWeight,
                unsigned{s.italic}, unsigned{s.outPrecision}, unsigned{s.clipPrecision}, unsigned{s.quality},
                unsigned{s.pitchAndFamily}, unsigned{s.charSet}) +
         s.faceName + "\r\n";
}

std::string BarLines() {
  std::string toolBar = std::string(KeyText(kToolBarKey)) + Format("=%u", unsigned{ToolBarFlags});
  for (std::int32_t id : ToolBarButtons) {
    if (id == kToolBarEnd) break;
    toolBar += Format(",%d", id);
  }
  // Loading sets only this flag; ApplyLayoutLine does not change Radix itself.
  DecimalRadixSetting = Radix == 10 ? 1 : 0;
  return toolBar + "\r\n" + std::string(KeyText(kStatusBarKey)) + Format("=%u\r\n", unsigned{StatusBarShown}) +
         std::string(KeyText(kResizeKey)) +
         Format("=[%u,%u]\r\n", unsigned{ProportionalResize}, unsigned{HintSetting}) +
         std::string(KeyText(kOptWinKey)) +
         Format("=[%u,%u,%u,%u,%u]\r\n", unsigned{RegViewOptions}, unsigned{ListViewOptions[0]},
                unsigned{ListViewOptions[1]}, unsigned{ListViewOptions[2]}, unsigned{DecimalRadixSetting});
}

}  // namespace

std::optional<int> FindLayoutKey(std::string_view line, bool barKeys) {
  // Keys are tried up to the first empty string, so the bar keys, which lie beyond that gap, need
  // the loop below. The first key text the line starts with wins.
  for (int key = 0;; ++key) {
    std::string_view text = KeyText(key);
    if (text.empty()) break;
    if (line.starts_with(text)) return key;
  }
  if (barKeys)
    for (int key = kBarKeyFirst; key <= kBarKeyLast; ++key)
      if (line.starts_with(KeyText(key))) return key;
  return std::nullopt;
}

void ApplyLayoutLine(int key, std::string_view text) {
  if (key == kHistoryKind && (HistoryFlags & HistoryTraceOff)) return;
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  LayoutValueList v{};
  if (key >= 0 && key < kSettingsRecords) {
    ApplyWindowLine(WindowSettingsTable()[static_cast<std::size_t>(key)], text);
  } else if (key == kToolBarKey) {
    ApplyToolBarLine(text);
  } else if (key == kStatusBarKey) {
    if (Next(text, v, 1)) StatusBarShown = static_cast<std::uint16_t>(v[0]);
  } else if (key == kResizeKey) {
    if (Next(text, v, 2)) {
      ProportionalResize = static_cast<std::uint16_t>(v[0]);
      HintSetting = static_cast<std::uint16_t>(v[1]);
    }
  } else if (key == kOptWinKey) {
    // All five values or none: 0 is the register view, 1 to 3 the list windows, 4 the radix flag.
    if (Next(text, v, 5)) {
      RegViewOptions = static_cast<std::uint16_t>(v[0]);
      for (std::size_t i = 0; i < ListViewOptions.size(); ++i)
        ListViewOptions[i] = static_cast<std::uint16_t>(v[i + 1]);
      DecimalRadixSetting = static_cast<std::uint16_t>(v[4]);
    }
  }
}

void ApplyLayoutLines(std::string_view lines, bool barKeys) {
  while (!lines.empty()) {
    // The last line may lack its LF. A CR stays on the line, where it ends a number and FaceName
    // cuts it off.
    std::size_t lf = lines.find('\n');
    std::string_view line = lines.substr(0, lf);
    lines.remove_prefix(lf == std::string_view::npos ? lines.size() : lf + 1);
    if (std::optional<int> key = FindLayoutKey(line, barKeys)) ApplyLayoutLine(*key, line.substr(KeyText(*key).size()));
  }
}

std::string FormatLayoutSection(bool barKeys) {
  std::string body;
  for (int record = 0; record < kSettingsRecords; ++record) body += WindowLine(record);
  if (barKeys) body += BarLines();
  return body;
}

}  // namespace melotax::ui
