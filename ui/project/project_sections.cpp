/*
 * Takes the project text apart at its marker lines and builds a new text with one section
 * exchanged. Each search steps from line start to line start, so letters in mid-line are never
 * compared with a marker. FindSection gives offsets and SectionLines a view into the caller's
 * text, which has to stay alive and unchanged while they are used; ReplaceSection hands back a
 * string of its own.
 */
#include "ui/project/project_sections.h"

namespace melotax::ui {

namespace {

// A marker stands alone on its line: the line ends right after it.
bool IsMarkerAt(std::string_view text, std::size_t at, std::string_view marker) {
  if (text.substr(at, marker.size()) != marker) return false;
  std::size_t after = at + marker.size();
  // Without this test a line %SYSTEM would pass for %SYS; a blank after the marker rules the line
  // out as well.
  return after == text.size() || text[after] == '\r' || text[after] == '\n' || text[after] == kEndOfFile;
}

bool IsAnyMarkerAt(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '%') return false;
  for (std::string_view marker : kProjectSectionNames)
    if (IsMarkerAt(text, at, marker)) return true;
  return false;
}

std::size_t NextLine(std::string_view text, std::size_t at) {
  std::size_t lf = text.find('\n', at);
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

std::string_view WithoutEndMarks(std::string_view text) {
  while (!text.empty() && text.back() == kEndOfFile) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<SectionSpan> FindSection(std::string_view text, ProjectSection section) {
  std::string_view marker = kProjectSectionNames[static_cast<std::size_t>(section)];
  for (std::size_t line = 0; line < text.size(); line = NextLine(text, line)) {
    if (!IsMarkerAt(text, line, marker)) continue;
    SectionSpan span;
    span.marker = line;
    span.body = NextLine(text, line);
    span.end = text.size();
    for (std::size_t next = span.body; next < text.size(); next = NextLine(text, next))
      if (IsAnyMarkerAt(text, next)) {
        span.end = next;
        span.followed = true;
        break;
      }
    return span;
  }
  return std::nullopt;
}

std::string_view SectionLines(std::string_view text, const SectionSpan& span) {
  // Any '%' line stops the walk, marker or not, so the view can end before span.end.
  std::size_t line = span.body;
  while (line < text.size() && text[line] != '%' && text[line] != kEndOfFile) line = NextLine(text, line);
  return text.substr(span.body, line - span.body);
}

std::optional<std::string> ReplaceSection(std::string_view text, ProjectSection section, std::string_view body) {
  // Trimmed before the search, so that the Ctrl+Z pushed at the end does not become a second one.
  text = WithoutEndMarks(text);
  std::size_t start, end;
  if (std::optional<SectionSpan> span = FindSection(text, section)) {
    start = span->marker;
    end = span->end;
  } else if (std::optional<SectionSpan> last = FindSection(text, ProjectSection::End)) {
    start = end = last->marker;
  } else {
    return std::nullopt;
  }
  std::string out(text.substr(0, start));
  // A body that is not empty has to bring its own last line end: after "A" the tail would give
  // "A%END", and that marker would no longer be found.
  out.append(kProjectSectionNames[static_cast<std::size_t>(section)]).append("\r\n").append(body);
  out.append(text.substr(end)).push_back(kEndOfFile);
  return out;
}

}  // namespace melotax::ui
