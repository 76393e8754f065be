// Records that carry work between the command task and the window front end.
//
// Each record has one writing side and one clearing side, and changes hands only
// at the coroutine switch (SwitchToCmdTask / YieldToGui), so none needs a lock.
#pragma once

#include <array>
#include <cstdint>

namespace melotax {

struct CodeRowInfo;  // code view: what one code-pane row shows

// ---------------------------------------------------------------------------
// The coroutine switch and CoreState are the command task's (command_task.h):
// InCmdTask, CoreState, SwitchToCmdTask, YieldToGui, EnterGuiStack, LeaveGuiStack.
// Declared here as well so the hand-off can be stated in their terms.

extern std::uint32_t InCmdTask;
extern std::uint16_t CoreState;  // 0 running, 1 key wait, 9 busy, 5 ended
void SwitchToCmdTask();
void YieldToGui();
void EnterGuiStack();
void LeaveGuiStack();

// ---------------------------------------------------------------------------
// KeyEvent: the GUI-to-task mailbox.

enum : std::uint16_t {
  ModShift = 0x01,
  ModAlt = 0x08,
  ModCtrl = 0x10,
};

// Key codes of the keys the task knows by code (cursor and editing keys are 54-63).
enum : std::uint16_t {
  KeyF1 = 98,
  KeyF2 = 99,
  KeyF3 = 100,
  KeyF4 = 101,
  KeyF5 = 102,
  KeyF6 = 103,
  KeyF7 = 104,
  KeyF8 = 105,
  KeyF9 = 106,
  KeyF10 = 107,
  KeyEndTask = 0xFFFF,
};

// Core command codes: any key code whose high byte is non-zero.
enum : std::uint16_t {
  CorePageDown = 0x8001,
  CoreLineDown = 0x8002,
  CorePageUp = 0x8003,
  CoreLineUp = 0x8004,
  CoreToTop = 0x8005,
  CoreToBottom = 0x8006,
  CoreThumbDrag = 0x8007,
  CoreThumbTrack = 0x8008,  // accepted, does nothing
  CoreResendScrollPos = 0x8009,
  CoreClick = 0x8010,
  CoreDoubleClick = 0x8011,
  CoreEvaluate = 0x8100,
  CoreAddWatch = 0x8101,
  CoreEchoText = 0x8102,
  CoreSourceView = 0x8200,
  CoreDisassemblyView = 0x8201,
  CorePickSourceFile = 0x8202,
  CoreSelectionEnd = 0x8203,    // a mouse selection in a code window ended
  CoreSelectionStart = 0x8204,  // one began
  CoreBreakListOp = 0x8300,
  CoreShowSourcePosition = 0x8400,
};

constexpr bool IsCoreCommandCode(std::uint16_t keyCode) { return (keyCode & 0xFF00) != 0; }

struct KeyEventRecord {
  std::uint16_t character = 0;       // typed byte in the low half, 0 for none
  std::uint16_t keyCode = 0;         // 0 none, key code, core command code or KeyEndTask
  std::uint16_t modifiers = 0;       // ModShift | ModAlt | ModCtrl
  std::uint16_t deferredError = 0;   // message id + 1 (or 800/808/809) left outside the task
  std::uint16_t scrollPosition = 0;  // thumb position of CoreThumbDrag
  std::uint16_t windowKind = 0;      // window kind of the sender (10 command, 11/12 code)
};
extern KeyEventRecord KeyEvent;

struct CellPosition {
  std::uint16_t column = 0;
  std::uint16_t row = 0;
};
extern CellPosition PaneCells;  // columns and rows of the sending pane
extern CellPosition ClickCell;  // cell of the last click in a code window

constexpr std::size_t ExprTextSize = 1024;
extern char ExprText[ExprTextSize];  // expression of the evaluate, watch and inspect commands

// KeyState: the key the task took last (task side).
struct KeyStateRecord {
  std::uint8_t modifiers = 0;
  std::uint8_t keyCode = 0;  // low byte
  std::uint8_t character = 0;
  std::uint8_t editKey = 0;  // editing key byte set by key actions for the line editor
};
extern KeyStateRecord KeyState;

// Run keys posted by menu and tool-bar commands.
enum : int {
  RunKeyStep = 1,
  RunKeyTrace = 2,
  RunKeyGo = 3,
  RunKeyStop = 4,
  RunKeyCome = 5,
  RunKeyReturn = 6,
  RunKeyBreak = 7,
};

// GUI side: fill the mailbox with a key.
void SendKeyEvent(std::uint16_t character, std::uint16_t keyCode, std::uint16_t modifiers, std::uint16_t windowKind);
// GUI side: put a run key (or, with bit 15 set, a core command code) into the mailbox.
// A stop turns a waiting free run's StopRequestCode 0xFE into 0xFC.
void PostRunKey(std::uint16_t runKey, std::uint16_t windowKind);

// ---------------------------------------------------------------------------
// StopRequestCode: what stop was asked for.

enum : std::uint16_t {
  StopNone = 0,
  StopCommandRunning = 1,
  StopRequested = 0xFC,
  StopFreeRunWaiting = 0xFE,
  StopClosing = 0xFF,
};
extern std::uint16_t StopRequestCode;

// GUI side, around the frame's exit question: while it is open the program
// is being ended (StopRequestCode 0xFF: a waited run is stopped, a free run is
// no longer polled). Cancelling gives back the word the question found,
// unless run control has turned it into a stop request meanwhile.
void BeginProgramEnding();
void CancelProgramEnding();

// TargetRunState: 0 stopped; non-zero while the target runs (2: a stop is being taken).
extern std::uint16_t TargetRunState;

// ---------------------------------------------------------------------------
// GuiRequest: the task-to-GUI request record.

enum class GuiRequestCode : std::uint16_t {
  None = 0,
  OpenInspect = 1,       // w0 column, w1 row; exprText, optionText
  SelectSourceFile = 2,  // w0 count | choice << 16 (answer: choice, 0xFFFF cancel); sortedIndex
  FindText = 4,          // whole block; codeRows
  ScrollPane = 5,        // w0 pane, w1 source row, w2 destination row, w3 rows
  RefreshDataWindows = 6,
  RefreshBreakWindow = 7,  // w0 0 or 1
  ActivateTwinCode = 8,
  AskCodeTakeover = 9,  // w0 file differs, w1 run stop param, w2 PC; answer w3
  RefreshWatch = 10,
  ErrorBox = 11,        // text in MessageText
  HistoryDialog = 12,   // w0 history (1) or symbols (0), w1 count; editText (null after cancel)
  FunctionKeyBar = 13,  // w0 key-bar number; left for the next yield
  Help = 14,            // w0 help context
  Paste = 15,
  CopyPage = 16,
  NextWindow = 17,  // w0 0 next, 1 previous
  OptionsDialog = 18,
  SetClipboard = 19,  // text in MessageText
  ToggleMaximize = 20,
  UnlockCodeWindows = 21,
  SetScrollThumb = 22,  // w0 0 code, 1 command window; w1 position 0-1000
  GoToLineDialog = 23,
  ReloadLayout = 24,
  ShowPc = 26,
  RefreshHistory = 27,
  ActivateWindowKind = 28,  // w0 window kind, w1 address
  CloseFrame = 100,
};

// Parameter block: sixteen numeric words, plus typed fields for the parameters
// that are addresses (they never travel in a 32-bit word).
struct GuiRequestParams {
  std::array<std::uint32_t, 16> w{};
  const char* exprText = nullptr;    // OpenInspect
  const char* optionText = nullptr;  // OpenInspect: the header line
  // SelectSourceFile: the 1-based module numbers in the order of their file names.
  const std::uint16_t* sortedIndex = nullptr;
  // FindText in disassembly: a copy of the pane's rows and their kinds, through
  // which the code view's line provider draws the rows it hands out.
  CodeRowInfo* codeRows = nullptr;
  char* editText = nullptr;  // HistoryDialog
};

struct GuiRequestRecord {
  GuiRequestCode code = GuiRequestCode::None;
  GuiRequestParams params;

  std::uint32_t& result() { return params.w[3]; }
};
extern GuiRequestRecord GuiRequest;

// Task side: set the code and yield; on return the GUI has served and cleared it.
// Outside the task nothing is posted. The caller fills the parameters first.
void PostGuiRequest(GuiRequestCode code);
// Task side: leave a request for the next yield (the function-key bar request).
void LeaveGuiRequest(GuiRequestCode code);

// The GUI's server of requests (the window front end, or the headless one).
class GuiRequestServer {
 public:
  virtual ~GuiRequestServer() = default;
  // Serve one request; may write answers into the parameter block.
  virtual void ServeGuiRequest(GuiRequestRecord& request) = 0;
};

// GUI side: serve the pending request, if any, and clear it. While the frame is
// being set up only the error box is served; other codes are discarded.
void ServePendingGuiRequest(GuiRequestServer& server, bool frameSettingUp);

// GUI side: step the task for the key in the mailbox: switch in, serve its
// request, again and again, until CoreState has bit 0 set (key wait, busy or
// ended). While a deferred error waits to be shown the task is not stepped.
void StepCmdTask(GuiRequestServer& server, bool frameSettingUp);

// ---------------------------------------------------------------------------
// IdeRequest: left by an IDE-link callback for the task's idle poll.

enum : std::uint32_t {
  IdeRequestNone = 0,
  IdeShowSourceLine = 1,     // parameter line, text file name
  IdeShowCodeAddress = 2,    // parameter address
  IdeShowMemoryAddress = 3,  // parameter address
  IdeRunGo = 4,
  IdeRunTrace = 5,
  IdeUserBreak = 6,
  IdeSetBreak = 7,         // parameter address
  IdeClearBreak = 8,       // parameter address
  IdeRefreshData = 9,      // after a memory or register write
  IdeRefreshAfterPc = 10,  // after a write of the PC
  IdeRequestInService = 0xFF,
};
constexpr std::size_t IdeRequestTextSize = 1024;
struct IdeRequestRecord {
  std::uint32_t code = IdeRequestNone;  // 1-10
  std::uint32_t parameter = 0;
  char text[IdeRequestTextSize] = {};
};
extern IdeRequestRecord IdeRequest;

// IDE side: leaves a request for the task's idle poll (the text cut to fit).
void LeaveIdeRequest(std::uint32_t code, std::uint32_t parameter, const char* text = "");

}  // namespace melotax
