#pragma once
#include <windows.h>

#include <string>

namespace melotax {

inline constexpr char ErrorCaption[] = "MELOTAX ERROR";

// A message box in the system's default language; texts are CP932.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style);

}  // namespace melotax
