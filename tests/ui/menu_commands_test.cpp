// The table of menu and bar commands against the resources: every item of
// every menu and every button glyph has its entry, once, and the entries'
// states are what the windows answer (checked under Wine by the menu GUI
// tests through the frame's dump).
#include "ui/app/menu_commands.h"

#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/file_text.h"
#include "tests/support/program_paths.h"

namespace melotax::ui {
namespace {

using test::FileText;
using test::ProjectPath;

// The command ids the resource header names.
std::map<std::string, int> CommandIds() {
  std::map<std::string, int> ids;
  std::istringstream header(FileText(ProjectPath("resources/resource_ids.h")));
  for (std::string line; std::getline(header, line);) {
    std::istringstream words(line);
    std::string define, name;
    int value = 0;
    if (words >> define >> name >> value && define == "#define" && name.rfind("CM_", 0) == 0) ids[name] = value;
  }
  return ids;
}

TEST(MenuCommands, EveryMenuItemOfTheResourcesHasItsEntry) {
  const std::map<std::string, int> ids = CommandIds();
  std::istringstream script(FileText(ProjectPath("resources/melotax.rc")));
  int items = 0;
  for (std::string line; std::getline(script, line);) {
    // MENUITEM "text", CM_NAME[, flags]
    const std::size_t item = line.find("MENUITEM \"");
    const std::size_t close = line.rfind("\", CM_");
    if (item == std::string::npos || close == std::string::npos) continue;
    std::string name = line.substr(close + 3);
    name = name.substr(0, name.find_first_of(", \r"));
    ASSERT_TRUE(ids.count(name)) << name << " has no id";
    EXPECT_TRUE(FindMenuCommand(static_cast<std::uint16_t>(ids.at(name)))) << name << " is not in the table";
    ++items;
  }
  EXPECT_GT(items, 50);
}

TEST(MenuCommands, EveryButtonGlyphHasItsEntry) {
  std::istringstream glyphs(FileText(ProjectPath("resources/glyphs.txt")));
  int buttons = 0;
  for (std::string line; std::getline(glyphs, line);) {
    if (line.empty() || line[0] == '#') continue;
    const int id = std::stoi(line);
    EXPECT_TRUE(FindMenuCommand(static_cast<std::uint16_t>(id))) << id << " is not in the table";
    ++buttons;
  }
  EXPECT_GT(buttons, 30);
}

TEST(MenuCommands, EachIdStandsOnceAndOnlyTheUncarriedCacheFlushHasNoEffect) {
  std::set<std::uint16_t> seen;
  for (const MenuCommand& c : kMenuCommands) {
    EXPECT_TRUE(seen.insert(c.id).second) << c.id << " twice";
    EXPECT_EQ(c.state == CommandState::NoEffect, c.id == CM_CACHEFLUSH) << c.id;
  }
}

}  // namespace
}  // namespace melotax::ui
