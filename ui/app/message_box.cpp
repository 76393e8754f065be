/*
 * Converts both texts to wide strings, which live until the box closes and its button code is
 * returned.
 */
#include "ui/app/message_box.h"

#include "ui/framework/text_codec.h"

namespace melotax {

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
  return MessageBoxExW(owner, win::Widen(text).c_str(), win::Widen(caption).c_str(), style,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
}

}  // namespace melotax
