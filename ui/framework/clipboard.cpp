#include "ui/framework/clipboard.h"

namespace melotax::win {

bool PutTextOnClipboard(HWND owner, const std::string& text) {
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
