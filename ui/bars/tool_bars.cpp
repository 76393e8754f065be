/*
 * Builds the two button bars as gadget windows with the same font and style but different sources
 * for their buttons: the tool bar reads the list ToolBarButtons, the window bar a constant table.
 * CreateToolBar fills its new bar through FillToolBar, which can also rebuild an existing bar
 * after the list has changed.
 */
#include "ui/bars/tool_bars.h"

#include "resources/resource_ids.h"
#include "ui/project/layout_options.h"

namespace melotax::ui {

namespace {

constexpr int kSeparatorSize = 6;
constexpr int kBarFontPoints = 10;
constexpr int kSeparator = -1;

// The window bar: glyph resource and command of each button.
struct WindowBarButton {
  // Differs from the command only in the first entry, where the window bar's position button
  // borrows the tool bar's glyph.
  int glyph;
  int command;
};
// clang-format off
constexpr WindowBarButton kWindowBarButtons[] = {
    {CM_TOOLBARPOSITION, CM_WINDOWBARPOSITION}, {kSeparator, kSeparator},
    {CM_CODEWINDOW, CM_CODEWINDOW},             {CM_COMMANDWINDOW, CM_COMMANDWINDOW},
    {CM_WATCHWINDOW, CM_WATCHWINDOW},           {CM_MEMORYWINDOW, CM_MEMORYWINDOW},
    {CM_REGISTERWINDOW, CM_REGISTERWINDOW},     {CM_STACKWINDOW, CM_STACKWINDOW},
    {CM_LOCALWINDOW, CM_LOCALWINDOW},           {CM_BACKTRACEWINDOW, CM_BACKTRACEWINDOW},
    {CM_BREAKWINDOW, CM_BREAKWINDOW},           {CM_MEMOWINDOW, CM_MEMOWINDOW},
    {CM_HISTORYWINDOW, CM_HISTORYWINDOW},       {kSeparator, kSeparator},
    {CM_CODE1WINDOW, CM_CODE1WINDOW},
};
// clang-format on

std::unique_ptr<win::GadgetWindow> ControlBar(win::FrameWindow& parent, int direction, UINT id) {
  LOGFONTW lf{};
  HDC screen = GetDC(nullptr);
  // A negative height asks for the character height without internal leading. At 96 dpi, 10 points
  // give -(10 * 96 / 72), rounded to -13.
  lf.lfHeight = -MulDiv(kBarFontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  lf.lfWeight = FW_NORMAL;
  auto bar = std::make_unique<win::GadgetWindow>(
      parent, direction ? win::BarDirection::Vertical : win::BarDirection::Horizontal, win::Font(lf));
  bar->Attr().style |= WS_CLIPSIBLINGS;
  // For a child window this field carries the window id, not a menu.
  bar->Attr().menuOrId = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
  return bar;
}

void AddButton(win::GadgetWindow& bar, int glyph, int command) {
  // FillToolBar passes each id as both glyph and command, so a -1 in ToolBarButtons becomes a
  // separator too.
  if (command == kSeparator)
    bar.Insert(std::make_unique<win::SeparatorGadget>(kSeparatorSize));
  else
    bar.Insert(std::make_unique<win::ButtonGadget>(static_cast<UINT>(command), static_cast<UINT>(glyph)));
}

}  // namespace

void FillToolBar(win::GadgetWindow& bar) {
  bar.RemoveAll();
  for (std::int32_t id : ToolBarButtons) {
    // The end mark is needed only when the list is shorter than its array.
    if (id == kToolBarEnd) break;
    AddButton(bar, id, id);
  }
}

std::unique_ptr<win::GadgetWindow> CreateToolBar(win::FrameWindow& parent, int direction) {
  auto bar = ControlBar(parent, direction, kToolBarId);
  FillToolBar(*bar);
  return bar;
}

std::unique_ptr<win::GadgetWindow> CreateWindowBar(win::FrameWindow& parent, int direction) {
  auto bar = ControlBar(parent, direction, kWindowBarId);
  for (const WindowBarButton& b : kWindowBarButtons) AddButton(*bar, b.glyph, b.command);
  return bar;
}

}  // namespace melotax::ui
