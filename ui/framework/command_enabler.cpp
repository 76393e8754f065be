/*
 * Carries out an enabler's answers on one menu item, addressed by its position rather than its id.
 */
#include "ui/framework/command_enabler.h"

#include "ui/framework/text_codec.h"

namespace melotax::win {

void MenuItemEnabler::Enable(bool on) {
  EnableMenuItem(menu_, position_, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void MenuItemEnabler::SetCheck(bool on) {
  CheckMenuItem(menu_, position_, MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
}

void MenuItemEnabler::SetText(const char* cp932) {
  // A local copy, because dwTypeData wants a writable pointer that stays valid during the call.
  std::wstring text = Widen(cp932);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = text.data();
  SetMenuItemInfoW(menu_, position_, TRUE, &info);
}

}  // namespace melotax::win
