#pragma once
#include <windows.h>

#include <string>

namespace melotax::win {

// Puts CP932 text on the clipboard as CF_TEXT. False only when the memory
// for it cannot be had; a clipboard held by another program drops the text.
bool PutTextOnClipboard(HWND owner, const std::string& text);
// Whether the clipboard offers text, and that text (CP932; empty when none).
bool ClipboardHasText();
std::string TextOnClipboard(HWND owner);

}  // namespace melotax::win
