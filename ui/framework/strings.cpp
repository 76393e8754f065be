/*
 * Fetches a string-table entry and returns it as CP932.
 */
#include "ui/framework/strings.h"

#include "ui/framework/application.h"
#include "ui/framework/text_codec.h"

namespace melotax::win {

std::string LoadResourceString(UINT id) {
  const wchar_t* text = nullptr;
  // With a zero length LoadStringW returns a pointer to the resource itself, which need not be
  // null-terminated; n bounds it.
  int n = LoadStringW(Application::Instance(), id, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 ? Narrow(std::wstring_view(text, static_cast<size_t>(n))) : std::string();
}

}  // namespace melotax::win
