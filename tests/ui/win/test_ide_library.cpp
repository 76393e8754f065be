// A stand-in for an IDE's link library, built as yordbg.dll for the GUI
// tests: it records what the debugger hands it and tells it, and calls the
// callbacks as a test asks.
//
// The folder named by MELOTAX_TEST_IDE_DIR holds two files. The test appends
// lines "<id> <command> <arguments>" to ide-commands.txt; a timer on the
// debugger's thread carries out each new line and appends "<id> rc=<result>"
// and what came back to ide-log.txt, where the library also logs its entry
// calls ("init", "status <n>", "exit") and the server registry's messages.
// With MELOTAX_TEST_IDE_REFUSE set, YorInit refuses the link.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "debug/ide/ide_callback_table.h"

namespace {

using melotax::IdeCallbackTableRecord;

// YorInit keeps the callback table, creates a message-only window with a timer and enters the
// window in the server registry; YorExit takes this back. Each timer message makes PollCommands
// read the command file and pass new lines to Execute, which calls through the table and logs the
// outcome. This happens on the thread that called YorInit, and only while that thread dispatches
// messages. YorInit has to come first, because it sets up the folder and the lock that every log
// line needs.
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 50;
// These lie in the WM_USER range (1024 + 150 and 1024 + 151). They must equal the numbers the
// registry's members send, or the announcements would pass unlogged to DefWindowProcW.
constexpr UINT kServerJoined = 1174;
constexpr UINT kServerLeft = 1175;
// The id this library registers its window under, as a second server would.
constexpr std::uint16_t kOwnServerId = 7;

// Borrowed, not copied: the table must stay valid for as long as commands may run.
const IdeCallbackTableRecord* Table = nullptr;
std::string Folder;
HWND Window = nullptr;
// Counts lines from the start of the file, blank ones included. The test may therefore only
// append; in a file written afresh, the first lines would be taken as done.
std::size_t LinesDone = 0;
bool Polling = false;
CRITICAL_SECTION LogLock;

// The server registry's block, as every program of the session lays it out.
struct ServerBlock {
  // The number of entries in use; an id of 0 marks a free one. The fields take 4 + 20 + 40 = 64
  // bytes without padding, and windows are held as 32-bit values so that the layout does not
  // depend on the pointer size.
  std::uint32_t count;
  std::uint16_t ids[10];
  std::uint32_t windows[10];
};
HANDLE Mapping = nullptr;
ServerBlock* Block = nullptr;

std::string Environment(const char* name) {
  char value[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
  // For a value that does not fit, the call returns the size it needs, which is over the limit.
  // Unset, empty and too long all give an empty string.
  return n && n < MAX_PATH ? std::string(value, n) : std::string();
}

void Log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  // One byte is held back for the newline: at most 1022 characters and the terminator are written,
  // and longer text, such as a big memory dump, is cut.
  std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  std::strcat(line, "\n");
  EnterCriticalSection(&LogLock);
  // Opened and closed for each line, so that a waiting test sees the line at once. If the file
  // cannot be opened, the line is dropped.
  if (FILE* log = std::fopen((Folder + "\\ide-log.txt").c_str(), "ab")) {
    std::fputs(line, log);
    std::fclose(log);
  }
  LeaveCriticalSection(&LogLock);
}

std::string ReadCommands() {
  std::string text;
  // A missing file gives empty text, hence no commands, so the test may create it later. Binary
  // mode keeps carriage returns, which PollCommands strips.
  if (FILE* file = std::fopen((Folder + "\\ide-commands.txt").c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

std::uint32_t Number(std::istringstream& in) {
  std::string word;
  in >> word;
  // A missing or unreadable word gives 0; "1F" gives 31.
  return static_cast<std::uint32_t>(std::strtoul(word.c_str(), nullptr, 16));
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t n) {
  std::string text;
  char digits[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

std::string ClassOf(HWND window) {
  // Zeroed first, so a handle whose window is gone gives an empty name.
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

HWND WindowOf(std::uint32_t word) {
  // Widened with its sign, the way Windows extends 32-bit handles: 0xFFFF1234 becomes
  // 0xFFFFFFFFFFFF1234 in a 64-bit process.
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(word)));
}

// Declared ahead because Execute starts ExecuteOnThread, which calls Execute again.
void Execute(const std::string& line);

DWORD WINAPI ExecuteOnThread(LPVOID text) {
  // The thread owns the string that Execute allocated for it and deletes it after use.
  std::string* line = static_cast<std::string*>(text);
  Execute(*line);
  delete line;
  return 0;
}

// One command; numbers are hexadecimal.
void Execute(const std::string& line) {
  std::istringstream in(line);
  std::string id, command;
  in >> id >> command;
  const char* tag = id.c_str();
  std::uint32_t rc = 0;
  if (command == "thread") {
    // The rest runs on a thread of the library's own, which the debugger's
    // thread must serve.
    std::string rest;
    // The rest keeps its leading blank, so "5 thread reg 2" becomes "5 reg 2" and the inner
    // command logs under the same id. Closing the handle does not stop the thread.
    std::getline(in, rest);
    if (HANDLE thread = CreateThread(nullptr, 0, ExecuteOnThread, new std::string(id + rest), 0, nullptr))
      CloseHandle(thread);
  } else if (command == "level") {
    std::uint32_t level = 0;
    rc = Table->getInterfaceLevel(0, 0, &level);
    Log("%s rc=%u level=%u", tag, rc, level);
  } else if (command == "read") {
    // Read into variables first, because the order in which a call's arguments are evaluated is
    // not fixed, and the words must be taken from left to right.
    const std::uint32_t address = Number(in), length = Number(in);
    std::vector<std::uint8_t> bytes(length);
    std::uint16_t count = 0;
    rc = Table->readMemory(address, static_cast<std::uint16_t>(length), &count, bytes.data());
    Log("%s rc=%u count=%u bytes=%s", tag, rc, count, HexBytes(bytes.data(), count).c_str());
  } else if (command == "write") {
    const std::uint32_t address = Number(in);
    std::string hex;
    in >> hex;
    std::vector<std::uint8_t> bytes;
    // Takes two digits at a time and ignores an odd last one: "24020" writes 24 02.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<std::uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    std::uint16_t count = 0;
    rc = Table->writeMemory(address, static_cast<std::uint16_t>(bytes.size()), bytes.data(), &count);
    Log("%s rc=%u count=%u", tag, rc, count);
  } else if (command == "reg") {
    std::uint32_t value = 0;
    rc = Table->readRegister(static_cast<std::uint16_t>(Number(in)), &value);
    // The window belongs to the thread that called YorInit, so comparing its thread with the
    // current one tells whether the command runs there or on a thread of the library's own.
    Log("%s rc=%u value=%08X thread=%s", tag, rc, value,
        Window && GetWindowThreadProcessId(Window, nullptr) == GetCurrentThreadId() ? "debugger" : "own");
  } else if (command == "setreg") {
    const std::uint32_t number = Number(in), value = Number(in);
    rc = Table->writeRegister(static_cast<std::uint16_t>(number), value);
    Log("%s rc=%u", tag, rc);
  } else if (command == "symbol") {
    std::string name;
    in >> name;
    std::uint32_t address = 0;
    rc = Table->symbolAddress(name.c_str(), &address);
    Log("%s rc=%u address=%08X", tag, rc, address);
  } else if (command == "name") {
    char name[melotax::kIdeNameBytes] = {};
    std::uint32_t offset = 0;
    rc = Table->addressSymbol(Number(in), name, &offset);
    Log("%s rc=%u name=%s offset=%X", tag, rc, name, offset);
  } else if (command == "source") {
    char file[melotax::kIdeFileNameBytes] = {};
    char function[melotax::kIdeNameBytes] = {};
    std::uint16_t lineNumber = 0;
    rc = Table->sourceOfAddress(Number(in), file, function, &lineNumber);
    Log("%s rc=%u file=%s function=%s line=%u", tag, rc, file, function, lineNumber);
  } else if (command == "busy") {
    std::uint16_t busy = 0;
    rc = Table->isBusy(&busy);
    Log("%s rc=%u busy=%u", tag, rc, busy);
  } else if (command == "servers") {
    std::string entries;
    // Lists only the entries in use, for example " 7:TestIdeLibrary". Without a block the count is
    // 0 and the list is empty.
    for (int i = 0; Block && i < 10; ++i)
      if (Block->ids[i])
        entries.append(" ")
            .append(std::to_string(Block->ids[i]))
            .append(":")
            .append(ClassOf(WindowOf(Block->windows[i])));
    Log("%s rc=0 count=%u%s", tag, Block ? Block->count : 0, entries.c_str());
  } else {
    struct AddressCall {
      const char* name;
      // A pointer to a member that is itself a function pointer: the command's name picks the
      // slot, and the call goes through the live table.
      std::uint32_t (*IdeCallbackTableRecord::*slot)(std::uint32_t);
    };
    static const AddressCall kAddressCalls[] = {
        {"showline", &IdeCallbackTableRecord::showSourceLine},   {"showcode", &IdeCallbackTableRecord::showCodeAddress},
        {"showmem", &IdeCallbackTableRecord::showMemoryAddress}, {"break", &IdeCallbackTableRecord::setBreak},
        {"clear", &IdeCallbackTableRecord::clearBreak},
    };
    struct PlainCall {
      const char* name;
      std::uint32_t (*IdeCallbackTableRecord::*slot)();
    };
    static const PlainCall kPlainCalls[] = {
        {"go", &IdeCallbackTableRecord::go},
        {"trace", &IdeCallbackTableRecord::trace},
        {"stop", &IdeCallbackTableRecord::stop},
    };
    // Stays for a command that no table names, and is logged as rc=4294967295.
    rc = 0xFFFFFFFF;
    // The argument is read only for the matching name, so the other rows leave the stream
    // untouched.
    for (const AddressCall& call : kAddressCalls)
      if (command == call.name) rc = (Table->*call.slot)(Number(in));
    for (const PlainCall& call : kPlainCalls)
      if (command == call.name) rc = (Table->*call.slot)();
    Log("%s rc=%u", tag, rc);
  }
}

// Carries out the lines the test appended since the last poll.
void PollCommands() {
  // A callback that shows a box dispatches messages: no second poll meanwhile.
  if (Polling) return;
  Polling = true;
  const std::string text = ReadCommands();
  std::size_t start = 0, lineIndex = 0;
  // Takes only lines that end in a newline; one still being written waits for a later poll. With
  // LinesDone at 2 and four full lines, the lines with index 2 and 3 are run.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lineIndex) {
    if (lineIndex < LinesDone) continue;
    LinesDone = lineIndex + 1;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) Execute(line);
  }
  Polling = false;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kPollTimer) {
    PollCommands();
    return 0;
  }
  if (message == kServerJoined || message == kServerLeft) {
    // Logs the message's number and the id it carries, for example "server 1174 3".
    Log("server %u %u", message, static_cast<unsigned>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Joins the server registry as a second program of the session would.
void JoinServers() {
  // Opens the block if another program has made it, otherwise creates it. A new one is filled with
  // zeros, which reads as ten free entries.
  Mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, L"I_am_Server");
  if (!Mapping) return;
  Block = static_cast<ServerBlock*>(MapViewOfFile(Mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ServerBlock)));
  if (!Block) return;
  // Takes the first free entry. With all ten in use nothing is entered, but the block stays
  // mapped, so "servers" can still list it.
  for (int i = 0; i < 10; ++i)
    if (Block->ids[i] == 0) {
      Block->ids[i] = kOwnServerId;
      Block->windows[i] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(Window));
      ++Block->count;
      return;
    }
}

void LeaveServers() {
  // Finds its entry by id and clears it before the view is unmapped, as the other programs go on
  // using the block.
  for (int i = 0; Block && i < 10; ++i)
    if (Block->ids[i] == kOwnServerId) {
      Block->ids[i] = 0;
      Block->windows[i] = 0;
      --Block->count;
    }
  if (Block) UnmapViewOfFile(Block);
  if (Mapping) CloseHandle(Mapping);
  Block = nullptr;
  Mapping = nullptr;
}

}  // namespace

extern "C" __declspec(dllexport) int YorInit(HINSTANCE, std::uint32_t value, const IdeCallbackTableRecord* table) {
  // Must precede the first Log call, which enters this lock.
  InitializeCriticalSection(&LogLock);
  Folder = Environment("MELOTAX_TEST_IDE_DIR");
  if (Folder.empty()) Folder.assign(1, '.');
  Table = table;
  int slots = 0;
  // Reads the table as a plain array of pointers to count the filled slots. A null table counts as
  // 0.
  const auto* entries = reinterpret_cast<void* const*>(table);
  for (int i = 0; table && i < melotax::kIdeCallbackSlots; ++i)
    if (entries[i]) ++slots;
  Log("init value=%u slots=%d", value, slots);
  // Refuses before a window, timer or registry entry exists, so nothing has to be undone. The
  // "init" line is already in the log by then.
  if (!Environment("MELOTAX_TEST_IDE_REFUSE").empty()) {
    Log("refuse");
    return 1;
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProcedure;
  // The class is registered under the library's own module, found by the name it is built as;
  // YorExit must name the same module to unregister it.
  windowClass.hInstance = GetModuleHandleW(L"yordbg.dll");
  windowClass.lpszClassName = L"TestIdeLibrary";
  RegisterClassW(&windowClass);
  Window =
      CreateWindowExW(0, L"TestIdeLibrary", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  SetTimer(Window, kPollTimer, kPollMs, nullptr);
  // Comes after the window, whose handle goes into the entry. The timer is already set, but its
  // messages wait until this thread dispatches again, so no command runs before the library has
  // joined.
  JoinServers();
  return 0;
}

extern "C" __declspec(dllexport) int YorExit() {
  Log("exit");
  // Leaves first, so that the registry never names a destroyed window. Destroying the window also
  // ends its timer, and the class can be unregistered only once no window uses it.
  LeaveServers();
  if (Window) DestroyWindow(Window);
  Window = nullptr;
  UnregisterClassW(L"TestIdeLibrary", GetModuleHandleW(L"yordbg.dll"));
  return 0;
}

// Ignores its arguments and does not log, so unlike the other entry calls it does not depend on
// YorInit.
extern "C" __declspec(dllexport) int YorGetImpLvl(std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }

extern "C" __declspec(dllexport) int YorNtcStsChg(int status) {
  Log("status %d", status);
  return 0;
}
