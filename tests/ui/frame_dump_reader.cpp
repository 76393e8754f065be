/*
 * Turns the line-based frame dump into a FrameDump and finds windows, buttons and menu items in
 * it. The first word of a line decides which fields are read; single facts overwrite their field,
 * while bars, buttons, windows, menu items and popups are appended in the order of the dump. Lines
 * with another first word are skipped.
 */
#include "tests/ui/frame_dump_reader.h"

#include <sstream>

namespace melotax::uitest {

// GoogleTest finds this by argument lookup, so it must stay in the namespace that holds FrameDump.
void PrintTo(const FrameDump::Rect& r, std::ostream* out) {
  *out << "[" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "]";
}

// Gives the first window of the kind in dump order, or null; the pointer holds only while the
// dump's window list is unchanged.
const FrameDump::Window* FrameDump::WindowOfKind(int kind) const {
  for (const Window& w : windows)
    if (w.kind == kind) return &w;
  return nullptr;
}

const FrameDump::Button* FrameDump::ButtonOf(int command) const {
  for (const Button& b : buttons)
    if (b.command == command) return &b;
  return nullptr;
}

const FrameDump::MenuItem* FrameDump::MenuItemOf(int command) const {
  for (const MenuItem& m : menu)
    if (m.command == command) return &m;
  return nullptr;
}

FrameDump ParseFrameDump(const std::string& text) {
  FrameDump dump;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Drops a carriage return at the line's end; with none, find gives npos and the line stays
    // whole.
    line = line.substr(0, line.find('\r'));
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    // The texts run from after their word to the line's end.
    auto rest = [&] { return line.size() > word.size() + 1 ? line.substr(word.size() + 1) : std::string(); };
    // Fresh for each line, so flags missing at a line's end read as false.
    int a = 0, b = 0;
    if (word == "frame") {
      fields >> dump.frame.left >> dump.frame.top >> dump.frame.right >> dump.frame.bottom >> a >> b;
      dump.frameIconic = a != 0;
      dump.frameZoomed = b != 0;
    } else if (word == "ready") {
      fields >> a;
      dump.ready = a != 0;
    } else if (word == "client") {
      fields >> dump.clientLeft >> dump.clientTop >> dump.clientWidth >> dump.clientHeight;
    } else if (word == "status") {
      fields >> dump.statusMode;
      std::string text = rest();
      // The text starts after a one-digit mode and a blank: "status 1 Ready" leaves "1 Ready" and
      // then "Ready".
      dump.status = text.size() > 2 ? text.substr(2) : std::string();
    } else if (word == "pc") {
      dump.pc = rest();
    } else if (word == "hint") {
      dump.hint = rest();
    } else if (word == "dialog") {
      dump.dialog = rest();
    } else if (word == "bar") {
      FrameDump::Bar bar;
      fields >> bar.id >> a >> b;
      bar.shown = a != 0;
      bar.vertical = b != 0;
      dump.bars.push_back(bar);
    } else if (word == "button") {
      FrameDump::Button button;
      fields >> button.bar >> button.command >> a >> button.x >> button.y;
      button.enabled = a != 0;
      dump.buttons.push_back(button);
    } else if (word == "window") {
      FrameDump::Window w;
      fields >> w.kind >> w.rect.left >> w.rect.top >> w.rect.right >> w.rect.bottom >> a >> b;
      w.iconic = a != 0;
      w.zoomed = b != 0;
      // Skips the blanks after the last number, so a title loses its leading blanks but keeps
      // those inside.
      std::getline(fields >> std::ws, w.title);
      dump.windows.push_back(w);
    } else if (word == "popup") {
      // The first number is dropped: a is read again as the third, so b is the x and a the y of
      // the title's middle.
      fields >> a >> b >> a;
      dump.popups.emplace_back(b, a);
    } else if (word == "menu") {
      FrameDump::MenuItem item;
      fields >> item.command >> a >> b;
      item.enabled = a != 0;
      item.checked = b != 0;
      dump.menu.push_back(item);
    }
  }
  return dump;
}

}  // namespace melotax::uitest
