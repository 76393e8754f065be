#pragma once
// The Key=value lines of the project file's layout sections: the window
// records (keys 600-614) and, in %SYS, the bar and option keys (624-627).
#include <optional>
#include <string>
#include <string_view>

namespace melotax::ui {

// Key indexes: the string id less kLayoutKeyBase. 0-14 name the settings records.
inline constexpr int kLayoutKeyBase = 600;
enum LayoutKey : int { kToolBarKey = 24, kStatusBarKey, kResizeKey, kOptWinKey };

// The key a line starts with; the bar and option keys only when asked for.
std::optional<int> FindLayoutKey(std::string_view line, bool barKeys);

// Applies one line's text after its key. Values are taken in turn, each only
// when the one before was complete; a line that stops early leaves the rest
// as it was.
void ApplyLayoutLine(int key, std::string_view text);

// Applies every line of a layout section whose key is known.
void ApplyLayoutLines(std::string_view lines, bool barKeys);

// The section body: the lines of records 0-14, then with barKeys the four
// bar and option lines (the radix setting is taken from the radix first).
std::string FormatLayoutSection(bool barKeys);

}  // namespace melotax::ui
