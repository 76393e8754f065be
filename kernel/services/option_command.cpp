/*
 * Carries out the OPTION command by unpacking the current modes into a local array of row values,
 * changing the rows the command line names, and packing the array back. The globals are written in
 * one step at the end, so a command that fails to parse changes none of them. ShowFunctionKeyBar
 * is separate and only posts a GUI request.
 */
#include "kernel/services/option_command.h"

#include "kernel/input/key_hooks.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/statement.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"

namespace melotax {

std::uint16_t CaseSensitive = 1;
std::uint16_t CodeModel = 1;
std::uint16_t DataModel = 2;

namespace {

struct OptionMode {
  const char* keywords[3];
};

// Rows 1-6: execution mode, forced break, display swap, case, code model,
// data model (labels: messages 96-101).
// clang-format off
constexpr OptionMode kOptionModes[kOptionRows + 1] = {
    {{"", "", ""}},          {{"0", "1", "2"}},         {{"ON", "OFF", ""}},      {{"ON", "OFF", ""}},
    {{"ON", "OFF", ""}},     {{"SMALL", "LARGE", ""}},  {{"SMALL", "LARGE", ""}},
};
// clang-format on

// The rows the command line reaches, in order.
constexpr int kCommandRows[] = {1, 4};

constexpr std::uint16_t kNoToolchain = 0x10;

}  // namespace

void GetOptionState(OptionState& state) {
  state[0] = 0;
  state[1] = ExecModeWord & 15;
  // With ExecModeWord 0xC1, row 1 is 1, row 2 is 1 (ON is index 0, so 1 means OFF) and row 3 is 0,
  // since bit 0x40 stands for index 0.
  state[2] = ExecModeWord >= 128 ? 1 : 0;
  state[3] = (ExecModeWord & 0x40) ? 0 : 1;
  state[4] = CaseSensitive == 0 ? 1 : 0;
  state[5] = CodeModel == 2 ? 1 : 0;
  state[6] = DataModel == 4 ? 1 : 0;
}

void ApplyOptionState(const OptionState& state) {
  // Bits 0x30 belong to no row, so they must be carried over from the old word.
  std::uint16_t word = ExecModeWord & 0x30;
  word |= state[1] & 15;
  if (state[2]) word |= 0x80;
  if (state[3] == 0) word |= 0x40;
  ExecModeWord = word;
  CaseSensitive = state[4] == 0 ? 1 : 0;
  KeyHooks.CaseModeChanged(CaseSensitive != 0);
  CodeModel = state[5] == 1 ? 2 : 1;
  DataModel = state[6] == 1 ? 4 : 2;
}

void SetOptionValue(int row, int value, OptionState& state) {
  if (row < 1 || row > kOptionRows) return;
  // Refusals are silent: the row keeps its old value and the command still succeeds.
  if (row == 1 && value != 0 && (ToolchainKind & kNoToolchain)) return;
  if (row == 3) return;
  state[static_cast<std::size_t>(row)] = static_cast<std::uint16_t>(value);
}

int ParseOptionValue(const char* k0, const char* k1, const char* k2) {
  if (*ParseCursor == ',') {
    ++ParseCursor;
    return -1;
  }
  SkipBlanks();
  if (MatchKeyword(k0) == 0) return 0;
  if (MatchKeyword(k1) == 0) return 1;
  // Rows with two choices pass an empty third keyword, which must not be tried as a match.
  if (k2[0] != '\0' && MatchKeyword(k2) == 0) return 2;
  ErrorFlag = 1;
  return -1;
}

void OptionCommand() {
  SkipBlanks();
  // The first value position (row 1) always meets a comma put in front of
  // the argument (in the byte before it, which the command name used).
  if (*ParseCursor != '\0' && ParseCursor > CommandLine) *--ParseCursor = ',';
  // For the argument "ON", row 1 takes the added comma and gives -1, so it stays unchanged; row 4
  // then matches index 0 and CaseSensitive becomes 1. "OFF" gives index 1 and CaseSensitive 0.
  OptionState state{};
  GetOptionState(state);
  bool anyRow = false;
  for (const int row : kCommandRows) {
    SkipBlanks();
    if (*ParseCursor == '\0') break;
    anyRow = true;
    const auto& keywords = kOptionModes[row].keywords;
    const int value = ParseOptionValue(keywords[0], keywords[1], keywords[2]);
    if (value >= 0 && value != state[static_cast<std::size_t>(row)]) SetOptionValue(row, value, state);
    SkipBlanks();
    if (*ParseCursor == ',') ++ParseCursor;
  }
  // An empty argument stops the loop before any row and is reported as a data error too.
  if (ErrorFlag || !anyRow) {
    CmdError(MsgDataError);
    return;
  }
  ApplyOptionState(state);
}

void ShowFunctionKeyBar() {
  // Values 0, 10 and 20 become bar numbers 0, 1 and 2; anything higher sends no request.
  if (FunctionKeyBar > 20) return;
  GuiRequest.params.w[0] = FunctionKeyBar / 10u;
  LeaveGuiRequest(GuiRequestCode::FunctionKeyBar);
}

}  // namespace melotax
