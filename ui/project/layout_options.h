#pragma once
// What the layout keeps besides the window records: the bars, the re-layout
// and hint settings and the list windows' view options. The project file's
// %SYS section reads and writes them.
#include <array>
#include <cstdint>

namespace melotax::ui {

// Bits of ToolBarFlags.
enum : std::uint16_t {
  kToolBarShown = 1,
  kToolBarAtSide = 2,
  kWindowBarShown = 4,
  kWindowBarAtSide = 8,
};
extern std::uint16_t ToolBarFlags;

// The tool bar: command ids, kToolBarSeparator, then kToolBarEnd.
inline constexpr std::int32_t kToolBarSeparator = -1;
inline constexpr std::int32_t kToolBarEnd = -2;
inline constexpr int kToolBarEntries = 64;  // the end mark included
extern std::array<std::int32_t, kToolBarEntries> ToolBarButtons;
// The built-in layout (ended by kToolBarEnd).
extern const std::array<std::int32_t, 16> DefaultToolBarButtons;

extern std::uint16_t StatusBarShown;
// 1: the windows scale with the MDI client.
extern std::uint16_t ProportionalResize;
// 1: the bars' hints show while a button is pressed (else when the pointer enters it).
extern std::uint16_t HintSetting;
// View options of the back-trace, stack and local windows.
enum ListWindowOptions : int { kBacktraceOptions = 0, kStackOptions, kLocalOptions };
extern std::array<std::uint16_t, 3> ListViewOptions;
// Bit 0: the radix was 10 when the layout was saved.
extern std::uint16_t DecimalRadixSetting;

}  // namespace melotax::ui
