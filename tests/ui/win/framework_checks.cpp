// Checks of the window framework that need Windows itself; built by the
// Windows build and run under Wine by the ui tests. Exit code: failed checks.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ui/app/version_info.h"
#include "ui/framework/dialog.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/gadget_window.h"
#include "ui/framework/text_codec.h"
#include "ui/ide/server_registry.h"

namespace {

// Each check function hands its conditions to Check, which keeps the two counters here and prints
// the failures; main turns them into a summary line and the exit code. The handlers of the two
// test frames write to a trace, so the response-table and button-bar checks can tell whose handler
// ran. The registry checks work in a similar way, through a list that their window procedure
// fills. A failed condition does not end the run, so the conditions after it are still evaluated.
int failures = 0;
int checks = 0;

void Check(bool ok, const char* what) {
  ++checks;
  if (!ok) {
    ++failures;
    std::printf("FAILED: %s\n", what);
  }
}

void Cp932RoundTrips() {
  // Every trail byte here is also an ASCII letter (0x6C is "l", 0x72 is "r"), so a conversion that
  // went byte by byte would show up. The 13 bytes become 7 UTF-16 units.
  const std::string face = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
  std::wstring wide = melotax::win::Widen(face);
  Check(wide == L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF", "CP932 to UTF-16");
  Check(melotax::win::Narrow(wide) == face, "UTF-16 back to CP932");
  Check(melotax::win::Widen("").empty(), "empty text");
}

// A frame with a base table and an own table, to see the search order and
// the enabling of menu items.
class BaseFrame : public melotax::win::FrameWindow {
 public:
  BaseFrame() : FrameWindow("checks", 0) {}
  // The || stops at the first table that knows the message, so a handler in a derived class hides
  // one for the same command further down.
  bool Find(melotax::win::Message& m) override { return Table().Dispatch(*this, m) || FrameWindow::Find(m); }
  // Searches in the same order as Find, so that the item's state is decided by the class whose
  // handler would run.
  bool FindEnabler(melotax::win::CommandEnabler& ce) override {
    return Table().Enable(*this, ce) || FrameWindow::FindEnabler(ce);
  }
  // Handlers append here in the order they run, which shows both which table answered and that
  // only one did.
  std::vector<std::string> trace;
  void BaseShared() { trace.push_back("base 600"); }
  void BaseOnly() { trace.push_back("base 601"); }

 private:
  static const melotax::win::ResponseTable<BaseFrame>& Table() {
    // Built on first use and shared by all frames of the class. It can be, because it holds member
    // pointers and gets the object with each call.
    static const auto t = melotax::win::ResponseTable<BaseFrame>()
                              .OnCommand(600, &BaseFrame::BaseShared)
                              .OnCommand(601, &BaseFrame::BaseOnly);
    return t;
  }
};

// Redefines 600, leaves 601 to the base and adds 602 with an enabler. Command 699 is in neither
// table, which gives the checks their unhandled case.
class OwnFrame : public BaseFrame {
 public:
  bool Find(melotax::win::Message& m) override { return Table().Dispatch(*this, m) || BaseFrame::Find(m); }
  bool FindEnabler(melotax::win::CommandEnabler& ce) override {
    return Table().Enable(*this, ce) || BaseFrame::FindEnabler(ce);
  }
  void OwnShared() { trace.push_back("own 600"); }
  void Disabled() {}
  void GreyIt(melotax::win::CommandEnabler& ce) {
    // Greying and ticking are set together, so one item shows that the two states do not cancel
    // each other.
    ce.Enable(false);
    ce.SetCheck(true);
  }

 private:
  static const melotax::win::ResponseTable<OwnFrame>& Table() {
    static const auto t = melotax::win::ResponseTable<OwnFrame>()
                              .OnCommand(600, &OwnFrame::OwnShared)
                              .OnCommand(602, &OwnFrame::Disabled, &OwnFrame::GreyIt);
    return t;
  }
};

void ResponseTablesSearchOwnThenBase() {
  OwnFrame frame;
  // A zero high word and a zero lParam are the form in which a menu sends WM_COMMAND. The frame
  // needs no window, since Find is called directly.
  melotax::win::Message m600{nullptr, WM_COMMAND, 600, 0};
  melotax::win::Message m601{nullptr, WM_COMMAND, 601, 0};
  melotax::win::Message m699{nullptr, WM_COMMAND, 699, 0};
  Check(frame.Find(m600) && frame.Find(m601), "both commands found");
  Check(!frame.Find(m699), "an unknown command is not found");
  // Comparing the whole trace also proves that Find runs the handler and that "base 600" did not
  // run after "own 600".
  Check(frame.trace == std::vector<std::string>{"own 600", "base 601"}, "own table first, then the base's");

  HMENU popup = CreatePopupMenu();
  // Items appended with MF_STRING start enabled and unticked, so any grey or tick found below was
  // set by EnableMenuItems.
  AppendMenuW(popup, MF_STRING, 600, L"a");
  AppendMenuW(popup, MF_STRING, 602, L"b");
  AppendMenuW(popup, MF_STRING, 699, L"c");
  frame.EnableMenuItems(popup);
  Check(!(GetMenuState(popup, 600, MF_BYCOMMAND) & MF_GRAYED), "a handled command without enabler is enabled");
  Check(GetMenuState(popup, 602, MF_BYCOMMAND) & MF_GRAYED, "an enabler greys its item");
  Check(GetMenuState(popup, 602, MF_BYCOMMAND) & MF_CHECKED, "an enabler ticks its item");
  Check(GetMenuState(popup, 699, MF_BYCOMMAND) & MF_GRAYED, "a command nobody handles is greyed");
  DestroyMenu(popup);
}

void VersionTextsComeFromTheProgramsOwnResource() {
  melotax::QVVer version;
  std::string text;
  // The expected texts must match the version resource linked into this program; change them
  // together.
  Check(version.GetProductName(text) && text == "QUOTED NAME", "product name without its double quotes");
  Check(version.GetFileVersion(text) && text == "2.50", "file version");
  Check(version.GetLegalCopyright(text) && text == "(C) checks", "legal notice");
}

// Clicks a gadget: the left button down and up in its middle.
void Click(const melotax::win::GadgetWindow& bar, const melotax::win::Gadget& gadget) {
  // The mouse messages take client coordinates, so the bounds are used as they stand. With left 6
  // and right 30 the click lands at x = 18.
  const RECT& r = gadget.Bounds();
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(bar.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(bar.Handle(), WM_LBUTTONUP, 0, at);
  // Delivers whatever the click posted rather than sent, so a caller can look at the frame's trace
  // as soon as Click returns.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Where the bar's hints go.
class HintBar : public melotax::win::StatusBar {
 public:
  explicit HintBar(melotax::win::FrameWindow& frame)
      : StatusBar(frame, melotax::win::Font(static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT)))) {}
};

void ButtonBarsEnableAtIdleAndSendCommandsToTheFrame() {
  OwnFrame frame;
  melotax::win::GadgetWindow bar(frame, melotax::win::BarDirection::Horizontal, melotax::win::Font());
  HintBar hints(frame);
  bar.SetHintTarget(&hints);
  bar.SetHintMode(melotax::win::HintMode::PressHints);
  // One button for each case: handled without an enabler, handled but greyed by its enabler, and
  // handled by nobody.
  for (UINT id : {600u, 602u, 699u}) bar.Insert(std::make_unique<melotax::win::ButtonGadget>(id, id));
  bar.Insert(std::make_unique<melotax::win::SeparatorGadget>(6));
  Check(frame.Create() && bar.Create() && hints.Create(), "frame and bars created");
  auto* a = static_cast<melotax::win::ButtonGadget*>(bar.GadgetWithId(600));
  auto* b = static_cast<melotax::win::ButtonGadget*>(bar.GadgetWithId(602));
  auto* c = static_cast<melotax::win::ButtonGadget*>(bar.GadgetWithId(699));
  Check(!a->Enabled(), "buttons start greyed until their enablers run");
  // No message loop runs in this program that could reach an idle moment, so the check calls the
  // idle step itself.
  bar.IdleAction();
  Check(a->Enabled(), "a handled command's button is enabled");
  Check(!b->Enabled() && b->Checked(), "an enabler greys and sinks its button");
  Check(!c->Enabled(), "a button nobody handles is greyed");
  Check(a->Bounds().right <= b->Bounds().left && b->Bounds().right <= c->Bounds().left, "buttons side by side");
  Click(bar, *a);
  Check(!frame.trace.empty() && frame.trace.back() == "own 600", "a click reaches the frame's command route");
  Check(!a->Pressed() && hints.HintText().empty(), "released and its hint gone");
  size_t before = frame.trace.size();
  Click(bar, *c);
  Check(frame.trace.size() == before, "a greyed button sends nothing");
  bar.SetDirection(melotax::win::BarDirection::Vertical);
  Check(a->Bounds().bottom <= b->Bounds().top, "a vertical bar stacks its buttons");
}

// Fills its field, reads it back and ends itself with OK.
class EchoDialog : public melotax::win::Dialog {
 public:
  EchoDialog() : Dialog(nullptr, 200) {}
  std::string seen;

 protected:
  bool InitDialog() override {
    SetItemText(201, "\x83\x52\x81\x5b\x83\x68");  // コード
    seen = ItemText(201);
    // Posted, not sent: the message waits in the queue until InitDialog has returned, and then
    // ends the dialog without a user. The text is read back before that, while the control still
    // exists.
    Post(WM_COMMAND, IDOK, 0);
    return true;
  }
};

void DialogsRunModallyAndEndWithTheirButton() {
  EchoDialog dialog;
  INT_PTR result = dialog.Execute();
  Check(result == IDOK, "OK ends the dialog with IDOK");
  Check(dialog.seen == "\x83\x52\x81\x5b\x83\x68", "dialog text through CP932");
  Check(dialog.Handle() == nullptr, "the object lets go of the ended dialog");
}

// Windows draws the caption buttons of the child windows (minimise,
// maximise, close) as glyphs of the Marlett font; without it they come out
// as the letters "0", "1" and "r".
void CaptionButtonFontIsInstalled() {
  LOGFONTW wanted{};
  // Marlett is a symbol font; DEFAULT_CHARSET asks for the face in every character set, where a
  // narrower choice could miss it.
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcscpy(wanted.lfFaceName, L"Marlett");
  bool found = false;
  HDC screen = GetDC(nullptr);
  // The lambda captures nothing, as a C callback requires, and gets the flag's address through the
  // LPARAM. It is not called at all if no font matches, which leaves the flag false.
  EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        // Zero ends the enumeration, as one match is enough.
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  Check(found, "the caption-button font Marlett is installed");
}

// Message-only windows that note the registry's announcements.
struct Announcement {
  HWND window;
  UINT message;
  WPARAM id;
};
// Never cleared, so the counts add up over the whole run; the ids 3, 4 and 5 keep the steps apart.
std::vector<Announcement> announcements;

LRESULT CALLBACK ServerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == melotax::ui::kServerJoinedMessage || message == melotax::ui::kServerLeftMessage)
    announcements.push_back({window, message, wParam});
  return DefWindowProcW(window, message, wParam, lParam);
}

std::size_t AnnouncementsTo(HWND window, UINT message, WPARAM id) {
  std::size_t n = 0;
  for (const Announcement& a : announcements)
    if (a.window == window && a.message == message && a.id == id) ++n;
  return n;
}

void ServerRegistryKeepsTenWindowsAndAnnouncesThem() {
  using namespace melotax::ui;
  WNDCLASSW serverClass{};
  serverClass.lpfnWndProc = ServerProcedure;
  serverClass.lpszClassName = L"ChecksServer";
  RegisterClassW(&serverClass);
  std::vector<HWND> windows;
  // Eleven windows, one more than the registry takes. Message-only windows get no broadcasts, so
  // an announcement has to be addressed to each by its handle.
  for (int i = 0; i < 11; ++i)
    windows.push_back(CreateWindowExW(0, L"ChecksServer", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));

  Check(RegisterServerWindow(windows[0], 3) == 1, "a first window joins");
  // The checks' own view of the block, which keeps it while the registry lets go.
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, L"I_am_Server");
  // The first 32-bit word of the block is the count. If the mapping cannot be opened the pointer
  // stays null, and the checks below fail instead of reading through it.
  const auto* count =
      mapping ? static_cast<const std::uint32_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 64)) : nullptr;
  Check(count && *count == 1, "the block counts it");
  Check(RegisterServerWindow(windows[0], 3) == 0, "the same pair twice is refused");
  // Nine windows share id 4, which is allowed because an entry is the pair of window and id. With
  // the first that makes ten, and window 0 hears of id 4 nine times.
  for (int i = 1; i < 10; ++i) RegisterServerWindow(windows[i], 4);
  Check(count && *count == 10, "ten windows");
  Check(AnnouncementsTo(windows[0], kServerJoinedMessage, 3) == 1, "a joining window is announced to itself");
  Check(AnnouncementsTo(windows[0], kServerJoinedMessage, 4) == 9, "every later one to the first");
  Check(RegisterServerWindow(windows[10], 5) == 0, "an eleventh is refused");
  Check(count && *count == 10, "the refusal leaves the ten");

  // Eight other windows stay registered under id 4, so the window has to take part in finding the
  // entry to remove.
  UnregisterServerWindow(windows[5], 4);
  Check(count && *count == 9, "one leaves");
  Check(AnnouncementsTo(windows[0], kServerLeftMessage, 4) == 1, "its leaving is announced to the others");
  Check(AnnouncementsTo(windows[5], kServerLeftMessage, 4) == 0, "but not to itself");
  if (count) UnmapViewOfFile(count);
  if (mapping) CloseHandle(mapping);
  for (HWND window : windows) DestroyWindow(window);
}

}  // namespace

int main() {
  Cp932RoundTrips();
  ResponseTablesSearchOwnThenBase();
  VersionTextsComeFromTheProgramsOwnResource();
  DialogsRunModallyAndEndWithTheirButton();
  ButtonBarsEnableAtIdleAndSendCommandsToTheFrame();
  CaptionButtonFontIsInstalled();
  ServerRegistryKeepsTenWindowsAndAnnouncesThem();
  // Printed after a clean run too, so a run that broke off early can be told from one that passed.
  std::printf("%d checks, %d failed\n", checks, failures);
  return failures;
}
