#include "ui/console/screen_dump.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "ui/console/command_core.h"
#include "ui/console/text_screen_window.h"
#include "ui/frame/frame_dump.h"
#include "ui/framework/text_codec.h"
#include "ui/windows/sub_window.h"

namespace melotax::ui {

namespace {
const std::wstring& DumpPath() {
  static const std::wstring path = [] {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"MELOTAX_SCREEN_DUMP", buffer, MAX_PATH);
    return n && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
  }();
  return path;
}

void WriteWhole(const std::wstring& path, const std::string& text) {
  // Written whole and renamed into place, so a reader never sees half a file.
  std::wstring partial = path + L".part";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string CommandGrid() {
  TQVWindow* w = WindowTable[kCommandKind];
  if (!w || !w->Handle()) return {};
  POINT origin{0, 0};
  ClientToScreen(w->Handle(), &origin);
  return std::to_string(origin.x) + " " + std::to_string(origin.y) + " " + std::to_string(w->CellWidth()) + " " +
         std::to_string(w->CellHeight()) + " " + std::to_string(w->Columns) + " " + std::to_string(w->Rows) + " " +
         std::to_string(ActiveKind) + " " + std::to_string(Core().State() == CoreWaitingForKey ? 1 : 0) + "\n";
}
// The attribute that marks a row's bar (PC, breakpoint, marker), in hex: code
// rows carry it from column 5 on, after the line number.
std::string RowBarAttribute(const std::uint8_t* cells) {
  constexpr unsigned kBarColumn = 5;
  static const char kHex[] = "0123456789ABCDEF";
  const std::uint8_t attr = cells[kBarColumn * kCellBytes + 1];
  return {kHex[attr >> 4], kHex[attr & 15], '\r', '\n'};
}

// The rows of a list window as last dumped: its lines come from the target,
// so they are read again only when the window drew them anew or changed size
// (the dump runs at every heartbeat while the task waits for a key).
struct DumpedRows {
  HWND handle = nullptr;
  std::uint32_t redraws = 0;
  int rows = 0, columns = 0;
  std::string text;
};
std::array<DumpedRows, kWindowKinds> ListRows;

std::string LoadedRows(TQVWindow& w, int rows) {
  std::string out;
  for (int row = 0; row < rows; ++row) {
    const int length = std::min(w.LoadRow(row), kRowBufferBytes - 1);
    std::string line(LineBuffer, static_cast<size_t>(std::max(length, 0)));
    for (char& c : line)
      if (c == '\0') c = ' ';
    out += line + "\r\n";
  }
  return out;
}

std::string RowsOf(TQVWindow& w, int rows) {
  if (!dynamic_cast<TSubWindow*>(&w) || w.Kind >= kWindowKinds) return LoadedRows(w, rows);
  DumpedRows& last = ListRows[w.Kind];
  if (last.handle != w.Handle() || last.redraws != w.Redraws() || last.rows != rows || last.columns != w.Columns)
    last = {w.Handle(), w.Redraws(), rows, w.Columns, LoadedRows(w, rows)};
  return last.text;
}

// Every open window as its user sees it: a header line (kind, client origin
// in screen pixels, cell width and height, columns, rows, active, iconic),
// the title, then each row the window shows. The rows come from the window's
// own row loader; the scratch rows it fills are put back, so a selection
// that is using them goes on undisturbed.
std::string WindowsDump() {
  char savedLine[kRowBufferBytes];
  std::uint8_t savedAttrs[kRowBufferBytes];
  std::memcpy(savedLine, LineBuffer, sizeof savedLine);
  std::memcpy(savedAttrs, AttrBuffer, sizeof savedAttrs);
  std::string out;
  for (TQVWindow* w : WindowTable) {
    if (!w || !w->Handle()) continue;
    POINT origin{0, 0};
    ClientToScreen(w->Handle(), &origin);
    const bool iconic = w->IsIconic();
    const int rows = iconic ? 0 : w->Rows;
    wchar_t title[256] = {};
    GetWindowTextW(w->Handle(), title, 255);
    out += "window";
    for (long field : {long{w->Kind}, long{origin.x}, long{origin.y}, long{w->CellWidth()}, long{w->CellHeight()},
                       long{w->Columns}, long{rows}, long{w->Kind == ActiveKind}, long{iconic}})
      out.append(" ").append(std::to_string(field));
    out.append("\r\n").append(win::Narrow(title)).append("\r\n").append(RowsOf(*w, rows));
  }
  std::memcpy(LineBuffer, savedLine, sizeof savedLine);
  std::memcpy(AttrBuffer, savedAttrs, sizeof savedAttrs);
  return out;
}
}  // namespace

void WriteTestDump(const wchar_t* suffix, const std::string& text) {
  if (!DumpPath().empty()) WriteWhole(DumpPath() + suffix, text);
}

void DumpScreenForTests() {
  if (DumpPath().empty()) return;
  const CommandCore& core = Core();
  std::string text, bars;
  for (unsigned row = 0; row < core.ScreenRows(); ++row) {
    const std::uint8_t* cells = core.Screen() + row * kScreenRowBytes;
    bars += RowBarAttribute(cells);
    std::string line;
    for (unsigned c = 0; c < kScreenColumnsMax; ++c)
      line += cells[c * kCellBytes] ? static_cast<char>(cells[c * kCellBytes]) : ' ';
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\r\n";
  }
  WriteWhole(DumpPath() + L".cells", CommandGrid());
  WriteWhole(DumpPath() + L".bars", bars);
  WriteWhole(DumpPath() + L".windows", WindowsDump());
  WriteWhole(DumpPath() + L".frame", FrameDump());
  WriteWhole(DumpPath(), text);
}

void DumpFrameForTests() {
  if (!DumpPath().empty()) WriteWhole(DumpPath() + L".frame", FrameDump());
}

}  // namespace melotax::ui
