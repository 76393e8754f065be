/*
 * Owns the program's one settings table, built with default records on the first call.
 */
#include "ui/windows/window_settings.h"

namespace melotax::ui {

std::array<WindowSettings, kSettingsRecords>& WindowSettingsTable() {
  static std::array<WindowSettings, kSettingsRecords> table{};
  return table;
}

}  // namespace melotax::ui
