#pragma once
#include <windows.h>

#include <string>

namespace melotax::win {

// Puts CP932 text on the clipboard as CF_TEXT. False only when the memory
// for it cannot be had; a clipboard held by another program drops the text.
bool PutTextOnClipboard(HWND owner, const std::string& text);

}  // namespace melotax::win
