#include "access/target_environment.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "access/register_image.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "kernel/codeview/code_view.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/services/string_table.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/startup_options.h"
#include "link/config_grammar.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

ConfigStartValues ConfigStart;
std::function<void()> CloseSysCallFiles = [] {};

namespace {

std::string configFilePath;

struct ConfigMessageText {
  const char* english;
  const char* japanese;
};

constexpr ConfigMessageText kConfigMessages[] = {
    {"\nWrong configuration file(VKDVR4300X.CFG) format\nVKDVR4300X.CFG:",
     "\n\x8a\xc2\x8b\xab\x83t\x83@\x83"
     "C\x83\x8b(VKDVR4300X.CFG)\x82\xcc\x83t\x83H\x81[\x83}\x83"
     "b\x83g\x82\xaa\x88\xd9\x8f\xed\x82\xc5\x82\xb7\nVKDVR4300X.CFG:"},
    {"\nNot found Configuration file(VKDVR4300X.CFG)",
     "\n\x8a\xc2\x8b\xab\x83t\x83@\x83"
     "C\x83\x8b(VKDVR4300X.CFG)\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
};

// A file bigger than this is no configuration file.
constexpr std::size_t kConfigFileLimit = 1 << 20;
constexpr std::uint32_t kDefaultStackOffset = 256;

constexpr std::uint16_t kConfigRadix = 16;

// The values of the file go through the command line's evaluator, always in
// hexadecimal (the file means the same after an N 10 and INIT); the whole
// text must be one number. A hexadecimal number that begins with a letter
// (A0000000) is a number here even where the evaluator would take it for a name.
bool EvaluateConfigNumber(const std::string& text, std::uint32_t& value) {
  const std::uint16_t savedError = ErrorFlag;
  const std::uint16_t savedRadix = Radix;
  ErrorFlag = 0;
  Radix = kConfigRadix;
  const char* end = nullptr;
  const std::uint32_t result = EvaluateNumber(text.c_str(), &end);
  bool ok = ErrorFlag == 0 && end != nullptr && *SkipBlanksPtr(end) == '\0';
  ErrorFlag = savedError;
  Radix = savedRadix;
  if (ok)
    value = result;
  else
    ok = ReadConfigHexNumber(text, value);
  return ok;
}

void PrintMapRange(int i, bool first) {
  const MapRange& r = TargetMemoryMap.range(i);
  Print(first ? "[%2d] %08lX - %08lX\n" : "     [%2d] %08lX - %08lX\n", static_cast<std::uint32_t>(i), r.start, r.end);
}

void SendMonitorText(const char* text) {
  EmulatorLink* link = Emulator();
  if (!link) return;
  std::string buffer(1, static_cast<char>(kMonitorCommandText));
  buffer += text;
  const std::uint32_t rc = link->LumCommand(buffer, 0);
  if (link->monitor().linkError() != 0) {
    CheckLumResult(rc);
    return;
  }
  Print("%s", buffer.c_str());
}

}  // namespace

void ShowConfigMessage(int n, const char* line) {
  const ConfigMessageText& message = kConfigMessages[n == ConfigMalformed ? 0 : 1];
  std::string text = JapaneseText ? message.japanese : message.english;
  if (n == ConfigMalformed && line != nullptr) text += line;
  ShowErrorBox(0, text.c_str());
}

int ReadConfigFile(int init) {
  // INIT reads the file start-up found: a load has since moved the working
  // directory to the program's. A file gone missing at INIT leaves the map
  // and start values as they were.
  if (init == 0 || configFilePath.empty()) configFilePath = FullPathName(kConfigFileName);
  std::ifstream file(configFilePath, std::ios::binary);
  if (!file) {
    if (init == 0) ExitFlag = ExitClosing;
    ShowConfigMessage(ConfigMissing);
    return 1;
  }
  TargetMemoryMap.Reset();
  ConfigStart = {};
  std::string text;
  text.resize(kConfigFileLimit);
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));

  ConfigValues values;
  bool reported = false;
  const int malformed = ParseConfigText(text, values, EvaluateConfigNumber, [&](unsigned, std::string_view line) {
    // At start-up the first fault ends the program: one box is enough.
    if (init == 0 && reported) return;
    reported = true;
    if (init == 0) ExitFlag = ExitClosing;
    ShowConfigMessage(ConfigMalformed, std::string(line).c_str());
  });
  TargetMemoryMap = values.map;
  ConfigStart = {values.initPc, values.initSp, values.basePio};
  return malformed == 0 ? 0 : 1;
}

void InitTargetEnvironment(int init) {
  if (init != 0) {
    // INIT starts afresh: a program is loaded anew.
    Symbols().ResetForLoad();
    ProgramFile.clear();
  }
  InitEmulator(init);
  ReadConfigFile(init);
  CloseSysCallFiles();
  const std::uint32_t mapStart = TargetMemoryMap.range(0).start;
  RegisterImage.pc() = ConfigStart.initPc.value_or(mapStart);
  RegisterImage.sp() = ConfigStart.initSp.value_or(mapStart + kDefaultStackOffset);
  CodeViewAddress = RegisterImage.pc();
  TargetLittleEndian = (RegisterImage.cp0Low[kCp0ConfigRegister] & kConfigBigEndianBit) == 0 ? 1 : 0;
  if (init != 0) {
    // The new program is stepped by instructions until its lines are loaded.
    StepMode = 0;
    Hooks.SetCodeViewMode(ViewDisassembly);
    Hooks.ShowDisassemblyAt(0);
  }
}

void MapCommand() {
  ConsolePuts("\nMAP: ");
  PrintMapRange(0, true);
  for (int i = 1; i < TargetMemoryMap.count(); ++i) PrintMapRange(i, false);
}

// Trace recording is never on in this system.
void TrcCommand() { UnsupportedCommand(); }

void RtcCommand() { UnsupportedCommand(); }

void SendMonitorCommand() {
  ConsolePutc('\n');
  if (*ParseCursor == '&') ++ParseCursor;
  SkipBlanks();
  if (*ParseCursor != '\0') {
    SendMonitorText(ParseCursor);
    return;
  }
  // The dialogue is typed into the command window.
  const std::uint16_t savedFocus = CodeWindowFocus;
  CodeWindowFocus = 0;
  for (;;) {
    ConsolePutc('#');
    ReadCommandLine();
    const char* line = SkipBlanksPtr(static_cast<const char*>(StatementText));
    if (std::strcmp(line, "&") == 0) break;
    ConsolePutc('\n');
    SendMonitorText(line);
    ConsolePutc('\n');
  }
  CodeWindowFocus = savedFocus;
}

// The banner shows the monitor's whole reply (product, ROM version and
// details); MonitorVersionText keeps its first line.
void ShowMonitorVersion() {
  EmulatorLink* link = Emulator();
  if (!link) return;
  std::string reply(1, static_cast<char>(kMonitorCommandVersion));
  link->LumCommand(reply, 0);
  if (reply == std::string(1, static_cast<char>(kMonitorCommandVersion))) reply.clear();  // refused
  const std::string line = MonitorVersionLine(reply);
  line.copy(MonitorVersionText, line.size());
  MonitorVersionText[line.size()] = '\0';
  Print("%s\n", reply.c_str());
}

}  // namespace melotax
