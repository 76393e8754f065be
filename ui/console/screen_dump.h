#pragma once
// Test hook: when MELOTAX_SCREEN_DUMP names a file, the text screen is written
// there (one CP932 line per row, trailing blanks cut) each time the task waits
// for a key, so that GUI tests can read what the command window shows. Beside
// it, "<file>.cells" holds the command window's cell grid in screen pixels:
// left, top, cell width, cell height, columns and rows, then the kind of the
// active window and 1 while the task waits for a key; "<file>.bars" holds each row's bar attribute in hex (one
// row a line: 60 the PC bar); "<file>.windows" holds every open window's
// kind, grid, title and shown rows; "<file>.frame" what the frame shows
// around them (ui/frame/frame_dump.h). All are written again whenever a
// window is activated. "<file>.dialog" shows the open dialog (ui/dialogs).
#include <string>

namespace melotax::ui {

void DumpScreenForTests();
// Only "<file>.frame", for the times the task is not stepped (a modal dialog).
void DumpFrameForTests();
// Writes "<dump file><suffix>" whole; nothing without a dump file.
void WriteTestDump(const wchar_t* suffix, const std::string& text);

}  // namespace melotax::ui
