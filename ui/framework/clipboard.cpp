/*
 * Copies text to and from the clipboard's CF_TEXT blocks, opening and closing the clipboard within
 * each transfer.
 */
#include "ui/framework/clipboard.h"

#include <cstring>

namespace melotax::win {

bool PutTextOnClipboard(HWND owner, const std::string& text) {
  // The extra byte, zeroed on allocation, ends the text, since copy() writes no terminator.
  // SetClipboardData needs movable memory.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (!block) return false;
  text.copy(static_cast<char*>(GlobalLock(block)), text.size());
  GlobalUnlock(block);
  if (OpenClipboard(owner)) {
    EmptyClipboard();
    // From here the clipboard owns the block.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
  } else {
    GlobalFree(block);
  }
  return true;
}

}  // namespace melotax::win

namespace melotax::win {

bool ClipboardHasText() { return IsClipboardFormatAvailable(CF_TEXT) != 0; }

std::string TextOnClipboard(HWND owner) {
  std::string text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      // The block's size bounds the scan in case no terminator is present. The clipboard keeps the
      // block, so its bytes are copied out before closing.
      text.assign(bytes, strnlen(bytes, GlobalSize(data)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace melotax::win
