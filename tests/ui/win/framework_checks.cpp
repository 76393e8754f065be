// Checks of the window framework that need Windows itself; built by the
// Windows build and run under Wine by the ui tests. Exit code: failed checks.
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/app/version_info.h"
#include "ui/framework/dialog.h"
#include "ui/framework/fiber_task.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/text_codec.h"

namespace {

int failures = 0;
int checks = 0;

void Check(bool ok, const char* what) {
  ++checks;
  if (!ok) {
    ++failures;
    std::printf("FAILED: %s\n", what);
  }
}

using melotax::win::FiberTask;

void FiberTaskHandsTheThreadBackAndForth() {
  std::vector<int> trace;
  FiberTask* self = nullptr;
  FiberTask task([&] {
    for (int i = 1; i <= 3; ++i) {
      trace.push_back(i);
      self->YieldOut();
    }
  });
  self = &task;
  task.SwitchIn();
  Check(trace == std::vector<int>{1}, "first switch runs to the first yield");
  Check(!task.InTask(), "outside the task after a yield");
  task.SwitchIn();
  task.SwitchIn();
  Check(trace == std::vector<int>{1, 2, 3}, "each switch runs one slice");
  task.SwitchIn();
  Check(task.Finished(), "the task ends when its body returns");
  task.SwitchIn();
  Check(trace.size() == 3, "an ended task does not run again");
  task.YieldOut();  // outside the task: nothing happens
}

void GuiStackCallsRunOutsideTheTaskAndComeBack() {
  std::vector<std::string> trace;
  FiberTask* self = nullptr;
  char* guiStackMark = nullptr;
  bool ranOnGuiStack = false;
  FiberTask task([&] {
    trace.push_back("task");
    self->RunOnGuiStack([&] {
      char here;
      // The GUI stack is the thread's own; the fibre's is a separate block.
      ranOnGuiStack = !self->InTask() && std::labs(&here - guiStackMark) < 1024 * 1024;
      trace.push_back("gui call");
      task.SwitchIn();  // re-entry while the task waits must do nothing
    });
    trace.push_back("task again");
  });
  self = &task;
  char mark;
  guiStackMark = &mark;
  task.SwitchIn();
  Check(trace == std::vector<std::string>{"task", "gui call", "task again"}, "GUI-stack call order");
  Check(ranOnGuiStack, "the call ran on the GUI side's stack");
  bool direct = false;
  task.RunOnGuiStack([&] { direct = true; });
  Check(direct, "outside the task the call just runs");
}

void ExceptionsStayInsideTheTask() {
  FiberTask task([] { throw std::runtime_error("boom"); });
  task.SwitchIn();
  Check(task.Finished(), "a throwing task ends without unwinding the GUI side");
}

void Cp932RoundTrips() {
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
  bool Find(melotax::win::Message& m) override { return Table().Dispatch(*this, m) || FrameWindow::Find(m); }
  bool FindEnabler(melotax::win::CommandEnabler& ce) override {
    return Table().Enable(*this, ce) || FrameWindow::FindEnabler(ce);
  }
  std::vector<std::string> trace;
  void BaseShared() { trace.push_back("base 600"); }
  void BaseOnly() { trace.push_back("base 601"); }

 private:
  static const melotax::win::ResponseTable<BaseFrame>& Table() {
    static const auto t = melotax::win::ResponseTable<BaseFrame>()
                              .OnCommand(600, &BaseFrame::BaseShared)
                              .OnCommand(601, &BaseFrame::BaseOnly);
    return t;
  }
};

class OwnFrame : public BaseFrame {
 public:
  bool Find(melotax::win::Message& m) override { return Table().Dispatch(*this, m) || BaseFrame::Find(m); }
  bool FindEnabler(melotax::win::CommandEnabler& ce) override {
    return Table().Enable(*this, ce) || BaseFrame::FindEnabler(ce);
  }
  void OwnShared() { trace.push_back("own 600"); }
  void Disabled() {}
  void GreyIt(melotax::win::CommandEnabler& ce) {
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
  melotax::win::Message m600{nullptr, WM_COMMAND, 600, 0};
  melotax::win::Message m601{nullptr, WM_COMMAND, 601, 0};
  melotax::win::Message m699{nullptr, WM_COMMAND, 699, 0};
  Check(frame.Find(m600) && frame.Find(m601), "both commands found");
  Check(!frame.Find(m699), "an unknown command is not found");
  Check(frame.trace == std::vector<std::string>{"own 600", "base 601"}, "own table first, then the base's");

  HMENU popup = CreatePopupMenu();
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
  Check(version.GetProductName(text) && text == "QUOTED NAME", "product name without its double quotes");
  Check(version.GetFileVersion(text) && text == "2.50", "file version");
  Check(version.GetLegalCopyright(text) && text == "(C) checks", "legal notice");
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

}  // namespace

int main() {
  FiberTaskHandsTheThreadBackAndForth();
  GuiStackCallsRunOutsideTheTaskAndComeBack();
  ExceptionsStayInsideTheTask();
  Cp932RoundTrips();
  ResponseTablesSearchOwnThenBase();
  VersionTextsComeFromTheProgramsOwnResource();
  DialogsRunModallyAndEndWithTheirButton();
  std::printf("%d checks, %d failed\n", checks, failures);
  return failures;
}
