#pragma once
// The list windows the frame creates at its first paint, by kind.
#include <memory>

#include "ui/windows/sub_window.h"

namespace melotax::ui {

// The list window of a kind (watch to break); none for the other kinds.
std::unique_ptr<TSubWindow> MakeListWindow(int kind, win::MdiClient& client, const std::string& title);

}  // namespace melotax::ui
