#include "ui/frame/main_frame.h"

#include <algorithm>
#include <vector>

#include "debug/trace/trace_display.h"
#include "kernel/macro/arguments.h"
#include "kernel/task/cmd_task_main.h"
#include "kernel/task/startup_options.h"
#include "resources/resource_ids.h"
#include "ui/app/app_state.h"
#include "ui/app/mdi_app.h"
#include "ui/app/message_box.h"
#include "ui/app/setup_tool.h"
#include "ui/console/code_window.h"
#include "ui/console/command_window.h"
#include "ui/console/heartbeat.h"
#include "ui/console/screen_dump.h"
#include "ui/console/text_screen_window.h"
#include "ui/frame/frame_state.h"
#include "ui/frame/mdi_client.h"
#include "ui/frame/project_layout.h"
#include "ui/frame/stacking_order.h"
#include "ui/framework/strings.h"
#include "ui/framework/text_codec.h"
#include "ui/ide/ide_link.h"
#include "ui/ide/server_registry.h"
#include "ui/project/layout_options.h"
#include "ui/project/project_file.h"
#include "ui/windows/list_windows.h"
#include "ui/windows/memo_window.h"

namespace melotax::ui {

win::FrameWindow* MainFrame = nullptr;
HINSTANCE AppInstance = nullptr;
std::string HelpPath;
std::uint16_t WindowsCreated = 0;
std::uint16_t StartUpLaidOut = 0;
HWND CodeWindowHandle = nullptr;

HWND MainFrameHandle() { return MainFrame ? MainFrame->Handle() : nullptr; }

namespace {
constexpr char kHelpFile[] = "VKDVR4300X.HLP";
constexpr UINT kEndQuestion = 803;
constexpr UINT kExitQuestion = 1023;
constexpr char kExitCaption[] = "Exit MELOTAX";
constexpr UINT kSetupToolFailed = 2391;
constexpr int kMemoEditPopups = 2;
constexpr UINT kTitleBase = 950;
constexpr int kEndSteps = 10;

// The twelve stacked windows in kind order (the inspect window, 9, is made on demand).
constexpr int kStackedKinds[kStackedWindows] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};

bool IsConsoleKind(int kind) { return kind == kCommandKind || kind == kCodeKind || kind == kCode1Kind; }

// The start-up box: the task's message and the question whether to end.
bool AskEndAfterStartupError(std::string text, HWND owner) {
  if (!text.empty() && text[0] == '\n') text.erase(0, 1);
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  text.append("\n").append(win::LoadResourceString(kEndQuestion));
  UINT buttons = (ExitFlag & ExitClosing) ? MB_OK : (MB_OKCANCEL | MB_DEFBUTTON2);
  ExitFlag = 0;
  SetRunSetupOnExit(0);
  if (ShowMessageBox(owner, text, ErrorCaption, buttons | MB_ICONSTOP | MB_TASKMODAL) != IDOK) return false;
  // Ending here offers the environment set-up tool (with -Q).
  SetRunSetupOnExit(1);
  return true;
}
}  // namespace

namespace {
// The help button of a common dialog.
const UINT CommDlgHelpMessage = RegisterWindowMessageW(L"commdlg_help");
}  // namespace

const win::ResponseTable<QV_Frame>& QV_Frame::Responses() {
  static const auto table = win::ResponseTable<QV_Frame>()
                                .On(WM_PAINT, &QV_Frame::EvPaint)
                                .On(WM_SIZE, &QV_Frame::EvSize)
                                .On(WM_DESTROY, &QV_Frame::EvDestroy)
                                .On(WM_INITMENUPOPUP, &QV_Frame::EvInitMenuPopup)
                                .On(WM_EXITMENULOOP, &QV_Frame::EvExitMenuLoop)
                                .On(CommDlgHelpMessage, &QV_Frame::EvCommDlgHelp);
  return table;
}

void ShowHelpContext(unsigned context) {
  WinHelpW(MainFrameHandle(), win::Widen(HelpPath).c_str(), HELP_CONTEXT, context);
}

QV_Frame::QV_Frame(const std::string& caption, UINT menuResource, win::MdiClient& client)
    : ZvMDIFrame(caption, menuResource, client) {
  HelpPath = ProgramDirectory + kHelpFile;
  AppInstance = win::Application::Instance();
  Attr().x = 0;
  Attr().y = 50;
  Attr().w = 1000;
  Attr().h = 700;
  WindowsCreated = 0;
  // The options first, so that the link opens with them; the %SYS read opens it.
  FixProjectFilePath();
  ReadProjectSection(static_cast<unsigned>(ProjectSection::Opt));
  if (!ExitFlag) ReadProjectSection(static_cast<unsigned>(ProjectSection::Sys));
  if (ExitFlag) return;
  // The frame record's placement.
  const WindowSettings& frame = WindowSettingsTable()[kFrameRecord];
  LayoutRect r = frame.rect;
  if (frame.showState == kShowIconic) win::Application::Current()->SetShowCommand(SW_SHOWMINIMIZED);
  if (frame.showState == kShowMaximized) {
    // While maximised the layout keeps the restored left and right edges in
    // the first two colour fields.
    win::Application::Current()->SetShowCommand(SW_SHOWMAXIMIZED);
    r.left = static_cast<std::int32_t>(frame.background);
    r.right = static_cast<std::int32_t>(frame.text);
  }
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  int h = GetSystemMetrics(SM_CYSIZE);
  int left = r.left, top = r.top;
  if (r.right < 2 * h || left > cx - 2 * h) left = 0;
  if (top < 0 || top > cy - 2 * h) top = 0;
  Attr().x = left;
  Attr().y = top;
  Attr().w = std::min<int>(r.Width(), cx);
  Attr().h = std::min<int>(r.Height(), cy);
}

QV_Frame::~QV_Frame() {
  windows_.clear();
  if (MainFrame == this) MainFrame = nullptr;
}

bool QV_Frame::Find(win::Message& m) { return Responses().Dispatch(*this, m) || ZvMDIFrame::Find(m); }

namespace {

// The pane sizes the saved layout will give the command and code windows,
// set before the task starts so that its start-up text lands where the
// windows show it.
void PresizePanes(CommandCore& core) {
  int frameHeight = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYSIZEFRAME);
  for (int kind : {kCodeKind, kCommandKind}) {
    const WindowSettings& s = WindowSettingsTable()[kind];
    win::Font font(FontDescription(s));
    SIZE cell = CellSize(font.Get());
    int rows = std::clamp<int>((s.rect.Height() - frameHeight) / cell.cy, 1, 78);
    int columns = std::clamp<int>(s.rect.Width() / cell.cx, 1, 200);
    core.SetPaneSize(kind, static_cast<std::uint16_t>(columns), static_cast<std::uint16_t>(rows));
  }
}

}  // namespace

bool QV_Frame::RunTaskStartup() {
  CommandCore& core = Core();
  PresizePanes(core);
  core.StartTask();
  while (!ExitFlag && core.TaskExists() && core.State() != CoreWaitingForKey) {
    core.SwitchToTask();
    if (core.RequestCode() == GuiRequestCode::ErrorBox || core.DeferredError()) {
      std::string text = core.RequestCode() == GuiRequestCode::ErrorBox ? core.MessageText() : core.DeferredErrorText();
      core.ClearDeferredError();
      if (AskEndAfterStartupError(text, Handle())) {
        ExitFlag = ExitClosing;
        return false;
      }
    }
    // Only message boxes are served during start-up; other requests are dropped.
    core.ClearRequest();
    if (core.State() & 4) return false;
  }
  return true;
}

void QV_Frame::SetupWindow() {
  if (!ExitFlag) RunTaskStartup();
  MainFrame = this;
  ZvMDIFrame::SetupWindow();
}

void QV_Frame::CreateWindows() {
  auto& table = WindowSettingsTable();
  std::array<std::uint8_t, kStackedWindows> zOrders{};
  for (int i = 0; i < kStackedWindows; ++i) {
    WindowSettings& s = table[kStackedKinds[i]];
    if (s.zOrder == 0) s = table[0];  // no saved line: the watch window's record
    zOrders[i] = s.zOrder;
  }
  std::array<int, kStackedWindows> slots = AssignStackingSlots(zOrders);
  for (int i = 0; i < kStackedWindows; ++i) table[kStackedKinds[i]].zOrder = zOrders[i];
  // From z-order 1 up, so that the window with z-order 12 ends on top and active.
  for (int slot : slots) {
    int kind = kStackedKinds[slot];
    const std::string title = win::LoadResourceString(kTitleBase + kind);
    std::unique_ptr<TQVWindow> window;
    if (kind == kCommandKind)
      window = std::make_unique<TCMDWindow>(Client(), title);
    else if (IsConsoleKind(kind))
      window = std::make_unique<TCODEWindow>(Client(), title, static_cast<std::uint16_t>(kind));
    else if (kind == kMemoKind)
      window = MakeMemoWindow(Client());
    else
      window = MakeListWindow(kind, Client(), title);
    if (!window) continue;
    WindowTable[kind] = window.get();
    if (!window->Create()) continue;
    window->SetIcon(IDR_WINDOW_BASE + kind);
    window->SetMenuDescriptor(IDR_WINDOW_BASE + kind, kind == kMemoKind ? kMemoEditPopups : 0);
    windows_.push_back(std::move(window));
  }
  auto* code = static_cast<TCODEWindow*>(WindowTable[kCodeKind]);
  if (code && code->Handle()) {
    CodeWindowHandle = code->Handle();
    if (!ActiveCodeWindow) ActiveCodeWindow = code;
    SetTimer(code->Handle(), kHeartbeatTimer, kHeartbeatMs, nullptr);
    code->TimerRunning = 1;
  }
}

void QV_Frame::LoadProgramAtStart() {
  if (!LoadAtStart) return;
  auto* window = static_cast<TMainWindow*>(WindowTable[kCommandKind]);
  if (!window || !window->Handle()) window = ActiveCodeWindow;
  if (!window) return;
  // The task loads the named program as if L had been typed: without a name
  // L takes the start-up program and asks nothing. This runs before the
  // windows count as created, so the start-up macro (typed ahead once they
  // are) cannot replace the L; it follows the load instead.
  Core().TypeAheadKeys("L\r");
  window->TMainWindow::ProcessKey();
}

void QV_Frame::EvPaint(win::Message& m) {
  if (!WindowsCreated && !ExitFlag && !firstPaintBegun_) {
    // The start-up load dispatches window messages while it runs (its
    // progress dialog): a paint meanwhile creates and loads nothing again.
    firstPaintBegun_ = true;
    CreateWindows();
    LoadProgramAtStart();
    WindowsCreated = 1;
    // Programs of the session find the debugger in the server registry.
    RegisterServerWindow(Handle(), kDebuggerServerId);
    RescaleWindowLayout(Client());
    // The trace history is off: its window stays out of sight.
    HistoryFlags |= HistoryTraceOff;
    if (TQVWindow* history = WindowTable[kHistoryKind]; history && history->Handle()) {
      win::MdiChild* active = Client().ActiveChild();
      const std::vector<win::MdiChild*> stacked = Client().Children();
      history->Show(SW_MINIMIZE);
      history->Show(SW_HIDE);
      // Minimising and hiding it activates and raises other windows: the
      // stacking order the layout gave comes back (Tile and Cascade follow
      // it), and the window on top takes the keys again.
      for (auto w = stacked.rbegin(); w != stacked.rend(); ++w)
        SetWindowPos((*w)->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      if (active && active != history) active->BringToTop();
    }
    for (ProjectSection s : {ProjectSection::Brk, ProjectSection::Dir, ProjectSection::Prj})
      ReadProjectSection(static_cast<unsigned>(s));
    if (DecimalRadixSetting & 1) Radix = 10;
    // The hint mode the layout asks for, through the hint command's toggle.
    if (auto* app = dynamic_cast<TMDIApp*>(win::Application::Current())) {
      app->HintMode = HintSetting == 0 ? 1 : 2;
      app->CmHint();
    }
    HbpRecord = std::make_unique<HBPdat>();
    StartUpLaidOut = 1;
    DumpScreenForTests();
  }
  m.result = DefaultProcessing(m);
  if (ExitFlag & ExitClosing) CloseWindow();
}

void QV_Frame::EvSize(win::Message& m) {
  ZvMDIFrame::Find(m);
  // Hiding the client's scroll bars must not show bars that were not there.
  RECT before = Client().ClientRect();
  ShowScrollBar(Client().Handle(), SB_BOTH, FALSE);
  RECT after = Client().ClientRect();
  bool widthChanged = before.right != after.right, heightChanged = before.bottom != after.bottom;
  if (widthChanged && heightChanged)
    ShowScrollBar(Client().Handle(), SB_BOTH, TRUE);
  else if (heightChanged)
    ShowScrollBar(Client().Handle(), SB_HORZ, TRUE);
  else if (widthChanged)
    ShowScrollBar(Client().Handle(), SB_VERT, TRUE);
  if (WindowsCreated) RescaleWindowLayout(Client());
}

void QV_Frame::EvInitMenuPopup(win::Message& m) {
  if (!HIWORD(m.lParam) && (ActiveKind == kCodeKind || ActiveKind == kCode1Kind)) {
    // The code window's view switch and jump items name what they lead to.
    bool source = Core().CodeViewShowsSource();
    HMENU popup = reinterpret_cast<HMENU>(m.wParam);
    auto label = [&](UINT item, UINT text) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_STRING;
      std::wstring wide = win::Widen(win::LoadResourceString(text));
      info.dwTypeData = wide.data();
      SetMenuItemInfoW(popup, item, FALSE, &info);
    };
    label(CM_SOURCEASM, source ? 1001 : 1002);
    label(CM_JUMPLINE, source ? 1003 : 1004);
  }
  ZvMDIFrame::Find(m);
  if (!HIWORD(m.lParam)) OpenPopup = reinterpret_cast<HMENU>(m.wParam);
}

void QV_Frame::EvExitMenuLoop(win::Message& m) {
  OpenPopup = nullptr;
  ZvMDIFrame::Find(m);
}

void QV_Frame::EvCommDlgHelp(win::Message& m) {
  // "ﾌｫﾝﾄの指定" in CP932, the font dialog's Japanese caption.
  static const std::string kFontCaption = "\xcc\xab\xdd\xc4\x82\xcc\x8e\x77\x92\xe8";
  wchar_t caption[64] = {};
  HWND dialog = reinterpret_cast<HWND>(m.wParam);
  if (IsWindow(dialog)) GetWindowTextW(dialog, caption, 63);
  std::string text = win::Narrow(caption);
  ShowHelpContext(text == kFontCaption || text == "Font" ? 1042 : 1034);
  m.result = 0;
}

void QV_Frame::IdleAction() {
  // Open the gate even when no stop button is on a shown bar to ask its
  // enabler: a closed gate would stop the heartbeat for good.
  HeartbeatGate = 1;
  ZvMDIFrame::IdleAction();
  DumpScreenForTests();
}

bool QV_Frame::CanClose() {
  if (WindowsCreated && !ExitFlag) {
    // While the question is open a run is stopped and a free run left unpolled;
    // a cancel gives back the request word the question replaced.
    BeginProgramEnding();
    if (ShowMessageBox(Handle(), win::LoadResourceString(kExitQuestion), kExitCaption,
                       MB_OKCANCEL | MB_ICONINFORMATION | MB_TASKMODAL) != IDOK) {
      CancelProgramEnding();
      return false;
    }
    SaveProjectAtExit();
  }
  CmdExitHook();
  // The windows are asked too: the memo saves its text there.
  return ZvMDIFrame::CanClose();
}

void QV_Frame::EvDestroy(win::Message& m) {
  UnregisterServerWindow(Handle(), kDebuggerServerId);
  UnloadIdeLink();
  if (auto* code = static_cast<TCODEWindow*>(WindowTable[kCodeKind]); code && code->Handle()) {
    KillTimer(code->Handle(), kHeartbeatTimer);
    code->TimerRunning = 0;
  }
  CodeWindowHandle = nullptr;
  EndTask();
  StartSetupTool();
  ZvMDIFrame::Find(m);
}

void QV_Frame::StartSetupTool() const {
  bool started = true;
  // After a start-up error only with -Q, and then without the edition.
  if (SetupAtExitFlag && SetupToolRequested && ExitFlag) started = RunSetupTool(false);
  if (SetupToolRequested && !ExitFlag) started = RunSetupTool(true) && started;
  if (!started)
    ShowMessageBox(Handle(), win::LoadResourceString(kSetupToolFailed), ErrorCaption, MB_ICONSTOP | MB_TASKMODAL);
}

void QV_Frame::EndTask() {
  CommandCore& core = Core();
  // Unless an error ended the program, the task gets the end code (it saves
  // its settings and asks to close); a few steps, its requests no longer served.
  if (!core.DeferredError() && !ExitFlag) {
    for (int step = 0; step < kEndSteps && core.TaskExists(); ++step) {
      if (core.RequestCode() == GuiRequestCode::CloseFrame) break;
      core.SetKeyCode(KeyEndTask);
      core.SwitchToTask();
    }
  }
  core.ClearRequest();
  core.DestroyTask();
}

}  // namespace melotax::ui
