#include "ui/ide/ide_link.h"

#include <functional>
#include <string>

#include "access/run_access.h"
#include "debug/ide/ide_callbacks.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/load_binding.h"
#include "ui/app/app_state.h"
#include "ui/frame/frame_state.h"
#include "ui/framework/text_codec.h"

namespace melotax::ui {

namespace {

constexpr char kLibraryFile[] = "yordbg.dll";
constexpr wchar_t kGateClass[] = L"MelotaxIdeGate";
// The gate's message: lParam points at the work, the result is its answer.
constexpr UINT kRunOnGuiThread = WM_APP + 1;

using InitEntry = int (*)(HINSTANCE instance, std::uint32_t value, const IdeCallbackTableRecord* table);
using ExitEntry = int (*)();
using ImpLevelEntry = int (*)(std::uint32_t, std::uint32_t, std::uint32_t);
using StatusEntry = int (*)(int status);

int StubInit(HINSTANCE, std::uint32_t, const IdeCallbackTableRecord*) { return -1; }
int StubExit() { return -1; }
int StubImpLevel(std::uint32_t, std::uint32_t, std::uint32_t) { return -1; }
int StubStatus(int) { return -1; }

struct LinkEntries {
  InitEntry init = StubInit;
  ExitEntry exit = StubExit;
  ImpLevelEntry impLevel = StubImpLevel;
  StatusEntry status = StubStatus;
} Entries;
HMODULE Library = nullptr;
// Callbacks from other threads are carried out on the windows' thread
// through this message-only window.
HWND Gate = nullptr;
DWORD GuiThread = 0;

LRESULT CALLBACK GateProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunOnGuiThread) return DefWindowProcW(window, message, wParam, lParam);
  return static_cast<LRESULT>((*reinterpret_cast<const std::function<std::uint32_t()>*>(lParam))());
}

void OpenGate(HINSTANCE instance) {
  WNDCLASSW gateClass{};
  gateClass.lpfnWndProc = GateProcedure;
  gateClass.hInstance = instance;
  gateClass.lpszClassName = kGateClass;
  RegisterClassW(&gateClass);
  Gate = CreateWindowExW(0, kGateClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  GuiThread = GetCurrentThreadId();
}

std::uint32_t OnGuiThread(const std::function<std::uint32_t()>& work) {
  if (GetCurrentThreadId() == GuiThread) return work();
  // Nothing can be served once the link is gone.
  if (!Gate) return IdeBusy;
  return static_cast<std::uint32_t>(SendMessageW(Gate, kRunOnGuiThread, 0, reinterpret_cast<LPARAM>(&work)));
}

// The first code window's heartbeat steps the task (a wake-up, not a tick).
void WakeTask() { SendMessageW(CodeWindowHandle, WM_TIMER, 0, 0); }

template <typename Entry>
bool TakeEntry(const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(Library, name)));
  return entry != nullptr;
}

void FreeIdeLibrary() {
  if (Library) FreeLibrary(Library);
  Library = nullptr;
  Entries = LinkEntries{};
  if (Gate) DestroyWindow(Gate);
  Gate = nullptr;
}

}  // namespace

int LoadIdeLink(HINSTANCE instance, std::uint32_t value) {
  // Run starts and stops are told through here; loads of code alone too.
  melotax::NotifyIdeStatus = NotifyIdeStatus;
  LoadHooks.notifyIdeStatus = [](int status) { IdeNotifyStatusChange(status); };
  // Only the library beside the program is taken, never one that happens to
  // lie in the current folder.
  const std::wstring path = win::Widen(ProgramDirectory + kLibraryFile);
  Library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!Library) return -1;
  if (!TakeEntry("YorInit", Entries.init) || !TakeEntry("YorExit", Entries.exit) ||
      !TakeEntry("YorGetImpLvl", Entries.impLevel) || !TakeEntry("YorNtcStsChg", Entries.status)) {
    FreeIdeLibrary();
    return -1;
  }
  OpenGate(instance);
  IdeHooks.wakeTask = WakeTask;
  IdeHooks.onOwnerThread = OnGuiThread;
  if (Entries.init(instance, value, &IdeCallbackTable) == 0) return 0;
  FreeIdeLibrary();
  return -1;
}

int UnloadIdeLink() {
  Entries.exit();
  FreeIdeLibrary();
  return 0;
}

int IdeNotifyStatusChange(int status) { return Entries.status(status); }

void NotifyIdeStatus(int status) {
  EnterGuiStack();
  IdeNotifyStatusChange(status);
  LeaveGuiStack();
}

}  // namespace melotax::ui
