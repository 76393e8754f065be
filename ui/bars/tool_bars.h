#pragma once
// The tool bar (the command buttons the layout lists) and the window bar
// (a fixed row of buttons that bring each window forward).
#include <memory>

#include "ui/framework/gadget_window.h"

namespace melotax::ui {

// Bar window ids, which are also the View menu's commands that show and hide them.
inline constexpr UINT kToolBarId = 32041;
inline constexpr UINT kWindowBarId = 32042;

// direction 1: standing at the left side, 0: along the top.
std::unique_ptr<win::GadgetWindow> CreateToolBar(win::FrameWindow& parent, int direction);
std::unique_ptr<win::GadgetWindow> CreateWindowBar(win::FrameWindow& parent, int direction);
// The tool bar's buttons from ToolBarButtons, in place of what it held.
void FillToolBar(win::GadgetWindow& bar);

}  // namespace melotax::ui
