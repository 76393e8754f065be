/*
 * Builds the main window with its client, two tool bars and status bar, and routes menu and button
 * commands to their handlers. One static response table serves both dispatch and enabling, and
 * whatever it does not handle goes on to the base class. Start-up turns the saved flag words into
 * bar sides and visibility, and StoreBarLayout packs them again, so both must use the same bits.
 * The application owns the client and bars while the frame only refers to them, which fixes the
 * order of building and tearing down.
 */
#include "ui/app/mdi_app.h"

#include <commdlg.h>

#include "resources/resource_ids.h"
#include "ui/app/app_state.h"
#include "ui/bars/tool_bars.h"
#include "ui/dialogs/toolbar_setup_dialog.h"
#include "ui/frame/frame_state.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/mdi_client.h"
#include "ui/ide/ide_link.h"
#include "ui/project/layout_options.h"

namespace melotax {

namespace {
constexpr char kApplicationName[] = "QV_WIN";

// Zero docks at the top, any other value at the left.
win::DockSide SideOf(std::uint16_t side) { return side ? win::DockSide::Left : win::DockSide::Top; }
}  // namespace

// clang-format off
const win::ResponseTable<TMDIApp>& TMDIApp::Responses() {
  // Built on the first call and then shared by Find and FindEnabler. It holds member pointers but
  // no object, so the application is passed in at each dispatch. A command's optional second
  // function is its enabler; Go, Trace, Step and Return share CeGo, and so are enabled and greyed
  // together.
  static const auto table = [] {
    auto t = win::ResponseTable<TMDIApp>()
      .OnCommand(CM_EXIT, &TMDIApp::CmExit)
      .OnCommand(CM_LOAD, &TMDIApp::CmLoad, &TMDIApp::CeLoad)
      .OnCommand(CM_RELOAD, &TMDIApp::CmReload, &TMDIApp::CeReload)
      .OnCommand(CM_GO, &TMDIApp::CmGo, &TMDIApp::CeGo)
      .OnCommand(CM_COME, &TMDIApp::CmCome, &TMDIApp::CeCodeWindowRun)
      .OnCommand(CM_TRACE, &TMDIApp::CmTrace, &TMDIApp::CeGo)
      .OnCommand(CM_STEP, &TMDIApp::CmStep, &TMDIApp::CeGo)
      .OnCommand(CM_RETURN, &TMDIApp::CmReturn, &TMDIApp::CeGo)
      .OnCommand(CM_STOP, &TMDIApp::CmStop, &TMDIApp::CeStop)
      .OnCommand(CM_BREAKPOINT, &TMDIApp::CmBreakpoint, &TMDIApp::CeCodeWindowRun)
      .OnCommand(CM_HARDWAREBREAK, &TMDIApp::CmHardwareBreak, &TMDIApp::CeHardwareBreak)
      .OnCommand(CM_EVENTSETUP, &TMDIApp::CmNotCarried, &TMDIApp::CeEventSetup)
      .OnCommand(CM_TRACEMODE, &TMDIApp::CmNotCarried, &TMDIApp::CeTraceMode)
      .OnCommand(CM_EMULATIONROM, &TMDIApp::CmNotCarried, &TMDIApp::CeNever)
      .OnCommand(CM_CPUSETUP, &TMDIApp::CmNotCarried, &TMDIApp::CeNever)
      .OnCommand(CM_ENVSETUP, &TMDIApp::CmEnvironmentSetup)
      .OnCommand(CM_TOGGLETIMER, &TMDIApp::CmToggleTimer)
      .OnCommand(CM_FONT, &TMDIApp::CmFont)
      .OnCommand(CM_HELPCONTENTS, &TMDIApp::CmHelpContents)
      .OnCommand(CM_HELPKEYWORD, &TMDIApp::CmHelpKeyword)
      .OnCommand(CM_HELPONHELP, &TMDIApp::CmHelpOnHelp)
      .OnCommand(CM_OPTIONS, &TMDIApp::CmOptions)
      .OnCommand(CM_SETUPCOLOR, &TMDIApp::CmSetupColor)
      .OnCommand(CM_TOOLBARSETUP, &TMDIApp::CmToolBarSetup)
      .OnCommand(CM_ABOUT, &TMDIApp::CmAbout)
      .OnCommand(CM_WINDOWRESIZE, &TMDIApp::CmWindowResize, &TMDIApp::CeWindowResize)
      .OnCommand(CM_HINT, &TMDIApp::CmHint, &TMDIApp::CeHint)
      .OnCommand(CM_TOOLBARPOSITION, &TMDIApp::CmToolBarPosition)
      .OnCommand(CM_WINDOWBARPOSITION, &TMDIApp::CmWindowBarPosition)
      .OnCommand(CM_USERLAYOUT1, &TMDIApp::CmUserLayout1)
      .OnCommand(CM_USERLAYOUT2, &TMDIApp::CmUserLayout2)
      .OnCommand(CM_USERLAYOUT3, &TMDIApp::CmUserLayout3)
      .OnCommand(CM_SAVEUSERLAYOUT1, &TMDIApp::CmSaveUserLayout1)
      .OnCommand(CM_SAVEUSERLAYOUT2, &TMDIApp::CmSaveUserLayout2)
      .OnCommand(CM_SAVEUSERLAYOUT3, &TMDIApp::CmSaveUserLayout3)
      .OnCommand(CM_CODEWINDOW, &TMDIApp::CmCodeWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_CODE1WINDOW, &TMDIApp::CmCode1Window, &TMDIApp::CeWindowKind)
      .OnCommand(CM_COMMANDWINDOW, &TMDIApp::CmCommandWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_WATCHWINDOW, &TMDIApp::CmWatchWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_MEMORYWINDOW, &TMDIApp::CmMemoryWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_REGISTERWINDOW, &TMDIApp::CmRegisterWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_STACKWINDOW, &TMDIApp::CmStackWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_LOCALWINDOW, &TMDIApp::CmLocalWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_BACKTRACEWINDOW, &TMDIApp::CmBackTraceWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_BREAKWINDOW, &TMDIApp::CmBreakWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_MEMOWINDOW, &TMDIApp::CmMemoWindow, &TMDIApp::CeWindowKind)
      .OnCommand(CM_HISTORYWINDOW, &TMDIApp::CmHistoryWindow, &TMDIApp::CeWindowKind);
    return t;
  }();
  return table;
}
// clang-format on

TMDIApp::TMDIApp(HINSTANCE instance) : ZvWinApp(kApplicationName, instance) {}

// Members are destroyed only after this body has run, so the frame has to be dropped here while
// client_ and the bars still exist.
TMDIApp::~TMDIApp() {
  // The frame goes first: it still refers to the client and the bars.
  SetMainWindow(nullptr);
  // The global is a plain pointer to the bar statusBar_ owns; clearing it keeps later code from
  // reaching a destroyed bar.
  ui::StatusBar = nullptr;
}

// The base class sees a message only when the table has not handled it, so an entry here takes
// precedence over the base's own.
bool TMDIApp::Find(win::Message& m) { return Responses().Dispatch(*this, m) || ZvWinApp::Find(m); }
bool TMDIApp::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || ZvWinApp::FindEnabler(ce);
}

// The cast holds because InitMainWindow installs a QV_Frame. There is no null test, so call it
// only between SetMainWindow there and the destructor.
win::MdiFrame& TMDIApp::Frame() const { return static_cast<win::MdiFrame&>(*MainWindow()); }

void TMDIApp::InitMainWindow() {
  // Made before the frame, whose constructor takes a reference to it.
  client_ = std::make_unique<ui::TMDICltNEW>();
  // The frame reads the project file's options and layout and opens the link.
  auto frame = std::make_unique<ui::QV_Frame>(AppTitle, IDR_MAINMENU, *client_);
  frame->SetIcon(IDI_MELOTAX);
  HintMode = 2;
  // These read ToolBarFlags and so must come after the frame's constructor, which loads them from
  // the project file. Moved above it, they would take the values from before the load.
  ToolBarSide = (ui::ToolBarFlags & ui::kToolBarAtSide) ? 1 : 0;
  WindowBarSide = (ui::ToolBarFlags & ui::kWindowBarAtSide) ? 1 : 0;
  toolBar_ = ui::CreateToolBar(*frame, ToolBarSide);
  // A hidden bar is inserted too, with the last argument false, so the frame knows it and it can
  // be shown later.
  frame->Insert(*toolBar_, SideOf(ToolBarSide), ui::kToolBarId, (ui::ToolBarFlags & ui::kToolBarShown) != 0);
  windowBar_ = ui::CreateWindowBar(*frame, WindowBarSide);
  frame->Insert(*windowBar_, SideOf(WindowBarSide), ui::kWindowBarId, (ui::ToolBarFlags & ui::kWindowBarShown) != 0);
  statusBar_ = std::make_unique<ui::TQVStatusBar>(*frame);
  frame->Insert(*statusBar_, win::DockSide::Bottom, CM_STATUSBAR, ui::StatusBarShown != 0);
  // Published for the rest of the window side; statusBar_ keeps the ownership.
  ui::StatusBar = statusBar_.get();
  frame->TrackMenuSelection(statusBar_.get());
  // Both bars send their hints to the status bar, which is why it is created before this loop.
  for (win::GadgetWindow* bar : {toolBar_.get(), windowBar_.get()}) {
    bar->SetHintTarget(statusBar_.get());
    bar->SetHintMode(static_cast<win::HintMode>(HintMode));
  }
  // Starting flags of the load dialog. CmLoad takes OFN_SHOWHELP out again and adds its own hook
  // and Explorer flags at each call.
  LoadDialogData.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_SHOWHELP;
  // Ownership passes to the application and the local frame is null from here on; MainWindow() and
  // Frame() become usable.
  SetMainWindow(std::move(frame));
  ui::LoadIdeLink(Instance(), 0);
}

// Gathers the bars' present state into the settings that InitMainWindow reads at the next start.
// It asks the frame what is shown, so it must run while the frame still exists. With the tool bar
// shown at the left and the window bar hidden, flags becomes kToolBarShown | kToolBarAtSide.
void TMDIApp::StoreBarLayout() const {
  const win::MdiFrame& frame = Frame();
  std::uint16_t flags = 0;
  // A hidden bar's side is not kept: it comes back on top.
  if (frame.IsBarShown(*toolBar_)) flags |= ui::kToolBarShown | (ToolBarSide ? ui::kToolBarAtSide : 0);
  if (frame.IsBarShown(*windowBar_)) flags |= ui::kWindowBarShown | (WindowBarSide ? ui::kWindowBarAtSide : 0);
  ui::ToolBarFlags = flags;
  ui::StatusBarShown = frame.IsBarShown(*statusBar_) ? 1 : 0;
  // The setting is stored as 1 for hint mode 1 and 0 for mode 2, not as the mode's own number.
  ui::HintSetting = HintMode == 1 ? 1 : 0;
}

// Leaving goes through the frame's close, so the close can still ask its question.
void TMDIApp::CmExit() {
  if (MainWindow()) MainWindow()->CloseWindow();
}

void TMDIApp::CmHint() {
  // Mode 1 becomes 2, and any other value becomes 1. The bars keep their own copy of the mode, so
  // both have to be told.
  HintMode = HintMode == 1 ? 2 : 1;
  for (win::GadgetWindow* bar : {toolBar_.get(), windowBar_.get()})
    bar->SetHintMode(static_cast<win::HintMode>(HintMode));
}

void TMDIApp::CeHint(win::CommandEnabler& ce) {
  ce.Enable(true);
  // The menu item is ticked in mode 2, the mode set at start-up.
  ce.SetCheck(HintMode == 2);
}

void TMDIApp::CmToolBarSetup() {
  // A dialog that returns false leaves the bar as it was.
  if (!ui::RunToolBarSetupDialog(*MainWindow())) return;
  ui::FillToolBar(*toolBar_);
  toolBar_->Invalidate(true);
  // Invalidate only marks the bar for painting; this paints it at once instead of when the message
  // queue is next empty.
  UpdateWindow(toolBar_->Handle());
}

// Bar 0 is the tool bar, any other number the window bar. The side is held by reference, so the
// flip changes the member itself. ToggleBarLocation(1) with WindowBarSide 0 sets it to 1, turns
// the window bar vertical and docks it at the left, while the tool bar docks again on its
// unchanged side.
void TMDIApp::ToggleBarLocation(int bar) {
  std::uint16_t& side = bar == 0 ? ToolBarSide : WindowBarSide;
  side = side ? 0 : 1;
  win::GadgetWindow& moved = bar == 0 ? *toolBar_ : *windowBar_;
  // A bar at the left stacks its buttons vertically, so the direction is changed before the frame
  // docks it again.
  moved.SetDirection(side ? win::BarDirection::Vertical : win::BarDirection::Horizontal);
  // The bars dock again at their places, the tool bar first.
  Frame().MoveBar(*toolBar_, SideOf(ToolBarSide));
  // Both bars are moved even though only one changed sides, because their order along a shared
  // edge depends on the order of docking.
  Frame().MoveBar(*windowBar_, SideOf(WindowBarSide));
}

}  // namespace melotax
