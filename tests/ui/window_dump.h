#pragma once
// Reading what the program's test dump says of its open windows, and the
// pixels of a screenshot.
#include <filesystem>
#include <string>
#include <vector>

namespace melotax::uitest {

// One open window as its user sees it: the window kind, its client area's
// origin on the screen, the cell size, the grid, whether it is the active
// one and whether it is minimised, its title and the text of each row it
// shows (CP932, trailing blanks cut).
struct WindowDump {
  int kind = -1;
  int left = 0, top = 0, cellWidth = 0, cellHeight = 0, columns = 0, rows = 0;
  bool active = false, iconic = false;
  std::string title;
  std::vector<std::string> lines;

  // The first row whose text holds `text`, or -1.
  int RowOf(const std::string& text) const;
};

// The windows of a "<dump>.windows" file; none for an empty or partial one.
std::vector<WindowDump> ParseWindowDump(const std::string& text);

// The colours ("#RRGGBB") of a rectangle of a screenshot, row by row, left
// to right; empty when the picture cannot be read.
std::vector<std::string> PixelColours(const std::filesystem::path& shot, int x, int y, int width, int height);

// Whether a row of a window is underlined: its bottom pixel line, under
// every whole column of the window's grid, is of one colour that is not the
// row's background (the most common colour of the pixels above it).
bool RowUnderlined(const std::filesystem::path& shot, const WindowDump& w, int row);

// The rows of a window whose picture does not show their text: a cell of a
// non-blank character without ink, or a blank cell with ink (a pixel other
// than the row's own background, its most common colour). Rows from `first`
// to `end`, every whole column of the window's grid.
std::vector<int> RowsNotShowingTheirText(const std::filesystem::path& shot, const WindowDump& w, int first, int end);

}  // namespace melotax::uitest
