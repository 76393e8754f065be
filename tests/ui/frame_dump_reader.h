#pragma once
// Reading what the program's test dump says of the frame around its windows.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace melotax::uitest {

// What the frame shows around the windows ("<dump>.frame"): its place on
// the screen, the MDI client's inside, the status bar's texts, the bars and
// their buttons, and each window's place in the client.
struct FrameDump {
  struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
  };
  struct Bar {
    int id = 0;
    bool shown = false, vertical = false;
  };
  struct Button {
    int bar = 0, command = 0;
    bool enabled = false;
    int x = 0, y = 0;  // its middle on the screen
  };
  // An item of the pop-up menu open now, as its enablers left it.
  struct MenuItem {
    int command = 0;
    bool enabled = false, checked = false;
  };
  struct Window {
    int kind = -1;
    Rect rect;
    bool iconic = false, zoomed = false;
    std::string title;
  };
  Rect frame;
  bool frameIconic = false, frameZoomed = false;
  // The first paint has made and placed the windows.
  bool ready = false;
  int clientLeft = 0, clientTop = 0, clientWidth = 0, clientHeight = 0;
  int statusMode = 0;
  std::string status, pc, hint;
  // The title of a dialog open over the frame; empty for none.
  std::string dialog;
  std::vector<Bar> bars;
  std::vector<Button> buttons;
  std::vector<Window> windows;
  std::vector<MenuItem> menu;
  // The menu bar's titles: their middles on the screen, left to right.
  std::vector<std::pair<int, int>> popups;

  const Window* WindowOfKind(int kind) const;
  const Button* ButtonOf(int command) const;
  const MenuItem* MenuItemOf(int command) const;
};
FrameDump ParseFrameDump(const std::string& text);
// How a test's message shows a place: its four edges.
void PrintTo(const FrameDump::Rect& r, std::ostream* out);

}  // namespace melotax::uitest
