// The program's entry: single instance, the start-up command line, then the
// application's message loop.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/services/shared_buffers.h"
#include "ui/app/app_state.h"
#include "ui/app/mdi_app.h"
#include "ui/app/message_box.h"
#include "ui/app/startup_options.h"
#include "ui/app/windows_host.h"
#include "ui/framework/file_bytes.h"
#include "ui/framework/text_codec.h"

namespace melotax {

std::string ProgramDirectory;
VersionTextRecord VersionTexts;

namespace {
constexpr char kAlreadyRunning[] =
    "\x82\xb7\x82\xc5\x82\xc9MELOTAX\x82\xaa\x8b\x4e\x93\xae\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";  // すでにMELOTAXが起動しています
constexpr char kOptionErrorCaption[] = "OPTION ERROR";
// 16,777,216 bytes, the limit handed to the reader of the option file.
constexpr std::size_t kOptionFileLimit = std::size_t{1} << 24;

}  // namespace

// The option text is bounded by its buffer; what does not fit is left out.
void AppendOptionText(const std::string& text) {
  size_t used = strnlen(OptionLine, kOptionLineSize);
  // One byte stays reserved for the closing NUL. The buffer must already hold a NUL within its
  // size, or the unsigned subtraction would wrap; OwlMain stores one before the first append.
  size_t n = std::min(text.size(), kOptionLineSize - 1 - used);
  text.copy(OptionLine + used, n);
  OptionLine[used + n] = '\0';
}

// A file that cannot be read adds no options and does not stop the start: after the box, OwlMain
// carries on.
void ReadCommandFile(const std::string& name) {
  std::string bytes;
  if (!win::ReadWholeFile(name, bytes, kOptionFileLimit)) {
    ShowMessageBox(nullptr, "Can't Open " + name, ErrorCaption, MB_ICONSTOP | MB_TASKMODAL);
    return;
  }
  AppendOptionText(OptionFileText(bytes));
}

int OwlMain(int argc, char* argv[], int showCommand) {
  TMDIApp app(GetModuleHandleW(nullptr));
  app.SetShowCommand(showCommand);
  ProgramDirectory = ProgramDirectoryOf(argc > 0 ? argv[0] : "");

  std::wstring mutexName = win::Widen(AppTitle);
  // Opening succeeds only while another process holds a mutex of this name, so success means a
  // second start.
  if (HANDLE existing = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str())) {
    CloseHandle(existing);
    ShowMessageBox(nullptr, kAlreadyRunning, ErrorCaption, MB_ICONSTOP);
    return -1;
  }
  // Owned and never released: it lives as long as the process.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  CreateMutexW(&inheritable, TRUE, mutexName.c_str());
  // Must come before the first append, which looks for the end of the text already there.
  OptionLine[0] = '\0';

  std::string line = win::Narrow(GetCommandLineW());
  StartupOptions options = ParseStartupOptions(CommandLineTail(line));
  if (!options.valid) {
    ShowMessageBox(nullptr, options.upperLine, kOptionErrorCaption, MB_ICONSTOP);
    return -1;
  }
  // Done before the option file is opened, so that a relative @ name is looked up in the -D
  // directory.
  if (!options.directory.empty()) SetCurrentDirectoryW(win::Widen(options.directory).c_str());
  // The command line's options go in first and those of the file follow them.
  AppendOptionText(options.optionLine);
  if (options.optionFile) ReadCommandFile(*options.optionFile);
  InstallSubsystems();
  return app.Run();
}

}  // namespace melotax

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  int argc = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(melotax::win::Narrow(wide[i]));
  // The argument array is one block from the system, free to go once each string is copied.
  LocalFree(wide);
  std::vector<char*> argv;
  // These pointers reach into the strings of args, which must not grow or change from here on. No
  // null pointer closes the list, so argc is its only bound.
  for (auto& a : args) argv.push_back(a.data());
  return melotax::OwlMain(argc, argv.data(), showCommand);
}
