#pragma once
// The find dialog of the text windows and the memo: the string, from the
// find history, and the direction, which the window's SearchFlags carry in
// and out (bit 0 toward the end; bit 15 in: only toward the end offered).
#include <string>

namespace melotax::ui {

class TQVWindow;

// True with a non-empty string in `text`; false for Cancel.
bool RunFindDialog(TQVWindow& window, std::string& text);

}  // namespace melotax::ui
