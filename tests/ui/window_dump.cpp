/*
 * Turns a text dump of open windows into records and checks those records against a screenshot.
 * ParseWindowDump fills each record; its origin, cell size and grid then tell the two row checks
 * which rectangle to ask PixelColours for. That rectangle comes back as a flat, row-major list of
 * colour strings, so both checks compare its length with width times height before indexing it.
 * Nothing is kept between calls.
 */
#include "tests/ui/window_dump.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <tuple>

#include "tests/ui/wine_session.h"

namespace melotax::uitest {

namespace {
// A row outside the dump reads as empty text, so its cells are expected to be blank. The static
// string gives the returned reference something that outlives the call.
const std::string& LineOrEmpty(const WindowDump& w, int row) {
  static const std::string empty;
  return row >= 0 && static_cast<size_t>(row) < w.lines.size() ? w.lines[static_cast<size_t>(row)] : empty;
}
}  // namespace

int WindowDump::RowOf(const std::string& text) const {
  for (size_t r = 0; r < lines.size(); ++r)
    if (lines[r].find(text) != std::string::npos) return static_cast<int>(r);
  return -1;
}

std::vector<WindowDump> ParseWindowDump(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
  std::vector<WindowDump> windows;
  for (size_t i = 0; i < lines.size();) {
    std::istringstream header(lines[i]);
    std::string word;
    WindowDump w;
    int active = 0, iconic = 0;
    // One bad record discards the windows already parsed too. The negative test must come before
    // the cast to size_t, which would turn -1 into a huge count.
    if (!(header >> word >> w.kind >> w.left >> w.top >> w.cellWidth >> w.cellHeight >> w.columns >> w.rows >> active >>
          iconic) ||
        word != "window" || w.rows < 0 || i + 2 + static_cast<size_t>(w.rows) > lines.size())
      return {};
    w.active = active != 0;
    w.iconic = iconic != 0;
    w.title = lines[i + 1];
    w.lines.assign(lines.begin() + static_cast<long>(i) + 2, lines.begin() + static_cast<long>(i) + 2 + w.rows);
    i += 2 + static_cast<size_t>(w.rows);
    windows.push_back(std::move(w));
  }
  return windows;
}

std::vector<std::string> PixelColours(const std::filesystem::path& shot, int x, int y, int width, int height) {
  const std::string geometry =
      std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
  // One line a pixel: "x,y: (r,g,b)  #RRGGBB  name".
  std::istringstream text(
      RunAndRead({"convert", shot.string(), "-crop", geometry, "+repage", "-depth", "8", "txt:-"}, {}));
  std::vector<std::string> colours;
  for (std::string line; std::getline(text, line);) {
    // ImageMagick's txt output starts with a '#' header line, which is no pixel.
    if (line.empty() || line[0] == '#') continue;
    size_t hash = line.find('#');
    if (hash != std::string::npos) colours.push_back(line.substr(hash, 7));
  }
  return colours;
}

bool RowUnderlined(const std::filesystem::path& shot, const WindowDump& w, int row) {
  // Every whole cell of the row: a row whose text fills the window is
  // underlined across its text.
  const int width = (w.columns - 1) * w.cellWidth;
  if (width <= 0 || w.cellHeight < 2) return false;
  const std::vector<std::string> pixels = PixelColours(shot, w.left, w.top + row * w.cellHeight, width, w.cellHeight);
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(w.cellHeight)) return false;
  // Start of the last pixel line: 10 columns of 8 by 16 pixels give width 80, so it begins at
  // index 1200 of 1280.
  const auto bottom = pixels.end() - width;
  std::map<std::string, int> counts;
  for (auto p = pixels.begin(); p != bottom; ++p) ++counts[*p];
  const auto background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return std::count(bottom, pixels.end(), *bottom) == width && *bottom != background->first;
}

std::vector<int> RowsNotShowingTheirText(const std::filesystem::path& shot, const WindowDump& w, int first, int end) {
  // The last column may be cut by the window's edge: only whole cells count.
  const int columns = w.columns - 1;
  const int width = columns * w.cellWidth, height = (end - first) * w.cellHeight;
  const std::vector<std::string> pixels = PixelColours(shot, w.left, w.top + first * w.cellHeight, width, height);
  // -1 marks a picture of the wrong size, since an empty result means that every row matched.
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return {-1};
  std::vector<int> wrong;
  for (int row = first; row < end; ++row) {
    // Coordinates are relative to the row's own top left; subtracting `first` is needed because
    // the crop starts at that row.
    auto at = [&](int x, int y) -> const std::string& {
      return pixels[static_cast<size_t>((row - first) * w.cellHeight + y) * static_cast<size_t>(width) +
                    static_cast<size_t>(x)];
    };
    std::map<std::string, int> counts;
    for (int y = 0; y < w.cellHeight; ++y)
      for (int x = 0; x < width; ++x) ++counts[at(x, y)];
    std::string background;
    int most = 0;
    for (const auto& [colour, n] : counts)
      if (n > most) std::tie(background, most) = std::tie(colour, n);
    const std::string& text = LineOrEmpty(w, row);
    for (int column = 0; column < columns; ++column) {
      bool ink = false;
      for (int y = 0; y < w.cellHeight && !ink; ++y)
        for (int x = column * w.cellWidth; x < (column + 1) * w.cellWidth && !ink; ++x) ink = at(x, y) != background;
      // Columns index bytes, so a two-byte character covers two cells and each needs ink. Columns
      // past the trimmed text count as blank.
      const bool blank = static_cast<size_t>(column) >= text.size() || text[static_cast<size_t>(column)] == ' ';
      // Equal flags mean ink in a blank cell or none under a character. The break lists a row only
      // once.
      if (ink == blank) {
        wrong.push_back(row);
        break;
      }
    }
  }
  return wrong;
}

}  // namespace melotax::uitest
