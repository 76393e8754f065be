#pragma once
// Test hook: when MELOTAX_SCREEN_DUMP names a file, the text screen is written
// there (one CP932 line per row, trailing blanks cut) each time the task waits
// for a key, so that GUI tests can read what the command window shows.
namespace melotax::ui {

void DumpScreenForTests();

}  // namespace melotax::ui
