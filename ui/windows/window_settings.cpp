#include "ui/windows/window_settings.h"

#include "ui/windows/window_table.h"

namespace melotax::ui {

namespace {
// Without a saved layout: the code window above the command window, the
// second code window behind them, the command window on top.
std::array<WindowSettings, 15> DefaultSettings() {
  std::array<WindowSettings, 15> table{};
  table[kCodeKind].rect = {0, 0, 720, 300};
  table[kCodeKind].zOrder = 2;
  table[kCode1Kind].rect = {40, 40, 760, 340};
  table[kCode1Kind].zOrder = 1;
  table[kCommandKind].rect = {0, 300, 720, 600};
  table[kCommandKind].zOrder = 12;
  table[kFrameRecord].rect = {0, 50, 1000, 750};
  return table;
}
}  // namespace

std::array<WindowSettings, 15>& WindowSettingsTable() {
  static std::array<WindowSettings, 15> table = DefaultSettings();
  return table;
}

}  // namespace melotax::ui
