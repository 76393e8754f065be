#pragma once
// The link to an IDE: its library "yordbg" beside the program gets the
// callback table at start-up and hears of the target's status changes.
#include <windows.h>

#include <cstdint>

namespace melotax::ui {

// Loads the library and hands it the callback table: 0 when linked, -1
// otherwise (the program then runs without it).
int LoadIdeLink(HINSTANCE instance, std::uint32_t value);
// Says goodbye to the library and frees it; 0.
int UnloadIdeLink();
// The library's status entry (-1 while not linked).
int IdeNotifyStatusChange(int status);
// The same from anywhere, inside the command task too: nothing may yield meanwhile.
void NotifyIdeStatus(int status);

}  // namespace melotax::ui
