#pragma once
// The dialogs' list boxes take the WordStar paging keys: Ctrl+C Page Down,
// Ctrl+E Up, Ctrl+R Page Up, Ctrl+X Down. A list that edits (the tool
// bar's) also takes Ctrl+G as Delete, and Delete sends its parent the
// delete command.
#include <windows.h>

namespace melotax::ui {

void MakeQvListBox(HWND list);
void MakeEditingListBox(HWND list, int deleteCommand);

}  // namespace melotax::ui
