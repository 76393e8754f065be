/*
 * Parses the text of the breakpoint commands at ParseCursor and turns it into changes of
 * BreakPointTable and of the breakpoints on the link. LoadBreakPoints copies each saved line into
 * CommandLine and runs BreakPointCommand on it, so typed and loaded breakpoints pass the same
 * checks. BreakControlCommand works on entries by number: it takes the enabled ones off the link,
 * changes the table and installs what is left. Changes to the table are refused while the target
 * runs.
 */
#include <cstring>
#include <string>
#include <vector>

#include "debug/run/break_table.h"
#include "debug/run/run_control.h"
#include "debug/run/run_hooks.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

constexpr MessageId kMsgAddressError = 0;
constexpr MessageId kMsgRunning = 125;
// The largest count the entry's 16-bit passCount holds; a larger one is refused before the cast in
// BreakPointCommand could cut it.
constexpr std::uint32_t kMaxPassCount = 0xFFFF;

void NotifyBreakListChanged(std::uint32_t parameter) {
  if (!InCmdTask) return;
  GuiRequest.params.w[0] = parameter;
  PostGuiRequest(GuiRequestCode::RefreshBreakWindow);
  RunHooks.RefreshCodeWindow();
}

// Also moves ParseCursor past the blanks, so the caller parses on from the first real character.
bool AtTextEnd() {
  SkipBlanks();
  return *ParseCursor == '\0';
}

}  // namespace

void BreakPointCommand() {
  if (AtTextEnd()) {
    ListBreakPoints();
    return;
  }
  if (TargetRunState & RunStateRunning) {
    CmdError(kMsgRunning);
    return;
  }
  const std::uint32_t address = GetArg();
  SkipBlanks();
  if (ErrorFlag || (*ParseCursor != '\0' && *ParseCursor != ',')) {
    ErrorFlag = 0;
    CmdError(kMsgAddressError);
    return;
  }
  std::uint32_t passCount = 1;
  const char* command = nullptr;
  if (*ParseCursor == ',') {
    ++ParseCursor;
    // A second comma right after the first leaves the count at 1, so a command can be given
    // without a count.
    if (*ParseCursor != ',') {
      passCount = GetDecArg();
      SkipBlanks();
      if (ErrorFlag || passCount > kMaxPassCount || (*ParseCursor != '\0' && *ParseCursor != ',')) {
        ErrorFlag = 0;
        CmdError(MsgDataError);
        return;
      }
    }
    // Everything after the second comma is command text, further commas included.
    if (*ParseCursor == ',') command = ParseCursor + 1;
  }
  if (passCount == 0)
    DeleteBreakPointAt(address);
  else
    AddBreakPoint(address, static_cast<std::uint16_t>(passCount), command);
  // LoadBreakPoints holds EchoOn at 0 while it replays its lines, so the window is told once at
  // the end and not for each line.
  if (EchoOn) NotifyBreakListChanged(1);
}

void LoadBreakPoints() {
  if (SavedBreakList.empty()) {
    CmdError(MsgCommandError);
    return;
  }
  const std::string saved = SavedBreakList;
  const std::uint8_t echo = EchoOn;
  EchoOn = 0;
  std::size_t at = 0;
  while (at < saved.size()) {
    std::size_t end = saved.find('\r', at);
    if (end == std::string::npos) end = saved.size();
    const std::string line = saved.substr(at, end - at);
    at = end + 1;
    if (at < saved.size() && saved[at] == '\n') ++at;
    if (line.empty()) continue;
    const std::size_t before = BreakPointTable.size();
    ErrorFlag = 0;
    // The first character is the E or D mark and is not part of the command text. Empty lines were
    // skipped above, so size() - 1 cannot wrap.
    const std::size_t n = std::min(line.size() - 1, sizeof CommandLine - 1);
    std::memcpy(CommandLine, line.data() + 1, n);
    CommandLine[n] = '\0';
    ParseCursor = CommandLine;
    BreakPointCommand();
    // AddBreakPoint appends, so in a grown table back() is this line's entry. It was installed as
    // enabled and has to come off the link again.
    if (ErrorFlag == 0 && line[0] == 'D' && BreakPointTable.size() > before) {
      BreakPointEntry& added = BreakPointTable.back();
      added.flags = BreakDisabled;
      RemoveBreakpointAt(added.address);
    }
  }
  EchoOn = echo;
  ErrorFlag = 0;
  NotifyBreakListChanged(1);
  ListBreakPoints();
}

void BreakControlCommand() {
  // The cursor stands behind the command name, so the character before it is the name's last
  // letter. Clearing bit 0x20 makes it upper case: 'e' (0x65) becomes 'E' (0x45).
  const char letter = ParseCursor > CommandLine ? static_cast<char>(ParseCursor[-1] & ~0x20) : '\0';
  if (TargetRunState & RunStateRunning) {
    CmdError(kMsgRunning);
    return;
  }
  if (letter == 'S') {
    SaveBreakPoints(false);
    return;
  }
  if (letter == 'L') {
    LoadBreakPoints();
    return;
  }
  const std::uint8_t newFlags = letter == 'E' ? BreakEnabled : letter == 'D' ? BreakDisabled : BreakMarkedForClearing;
  // This must come before the flags change, because the flags tell which entries are on the link.
  RemoveUserBreakpoints();
  std::vector<std::size_t> indexes;
  const int count = ParseNumberList(indexes, BreakPointTable.size());
  if (count == 0) {
    if (newFlags == BreakMarkedForClearing)
      BreakPointTable.clear();
    else
      for (BreakPointEntry& entry : BreakPointTable) entry.flags = newFlags;
  } else if (count > 0) {
    // Entries are marked first and erased afterwards from the back, so the indexes stay valid and
    // a repeated number does no harm: clearing 1,3,1 marks indexes 0 and 2, then erases 2 and then
    // 0.
    for (std::size_t index : indexes) BreakPointTable[index].flags = newFlags;
    for (std::size_t i = BreakPointTable.size(); i-- > 0;)
      if (BreakPointTable[i].flags == BreakMarkedForClearing) RemoveBreakPointEntry(i);
  }
  // Also after a bad number: the breakpoints taken off the link go back on.
  const std::uint16_t error = ErrorFlag;
  InstallUserBreakpoints();
  if (error) ErrorFlag = error;
  NotifyBreakListChanged(0);
}

}  // namespace melotax
