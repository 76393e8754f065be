/*
 * Renders the watch table as window lines, either one entry at a time through FormatWatchEntry or
 * as a whole tree through BuildWatchList. Memory watches are dumped into a captured buffer, while
 * expression watches are evaluated again at the current PC and checked against the type stored
 * when they were added. GetWatchLine and WatchNodeExpand refer to the rows of the last build, so a
 * build has to precede them. A watch's index in the table serves as its root number in the tree.
 */
#include "debug/watch/watch_lines.h"

#include <cstdio>
#include <optional>

#include "debug/watch/tree_list.h"
#include "debug/watch/value_lines.h"
#include "debug/watch/watch_list.h"
#include "kernel/macro/arguments.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

namespace {

constexpr int kExpressionRequest = 0x8000;
// In " 1| " column 3 is the trailing blank, so the mark replaces it without moving the text.
constexpr std::size_t kMarkColumn = 3;
constexpr std::uint16_t kTargetRunning = 1;
constexpr MessageId kMsgTargetRunning = 125;
constexpr unsigned kPcRegister = 32;

TreeList watchTree;

std::uint32_t Pc() { return EvaluatorEnvironment().ReadRegister(kPcRegister); }

// The dump line of a memory watch, captured as the console would show it.
std::string MemoryWatchLine(const WatchEntry& entry) {
  char buffer[kCaptureLimit + 1] = {};
  // The dump takes its unit size from a global and may set the error flag. Both are put back
  // afterwards, so drawing a line does not disturb a command's state.
  const std::uint8_t savedSize = SizeSuffix;
  const std::uint16_t savedError = ErrorFlag;
  SizeSuffix = static_cast<std::uint8_t>(entry.dump.size);
  BeginCaptureOutput(buffer);
  // The trap keeps a failing dump from skipping the end of the capture and the restores below.
  RunUnderNestedErrorTrap(
      [&] { DumpLine(entry.dump.start, entry.dump.radix, entry.dump.format, entry.dump.units, kDumpWatch); });
  EndCaptureOutput();
  SizeSuffix = savedSize;
  ErrorFlag = savedError;
  return buffer;
}

// An expression watch's value: the current one, or none when the text no
// longer evaluates or its type changed since it was added.
std::optional<ValueRecord> WatchValue(const WatchEntry& entry) {
  std::optional<ValueRecord> value;
  RunUnderNestedErrorTrap([&] {
    value = EvaluateInScope(entry.expression, Pc());
    // If the name now resolves to something of an incompatible type, as in another function, the
    // value is dropped rather than shown under the wrong type.
    if (value && !Symbols().types.Compatible(value->type, entry.type)) value.reset();
  });
  return value;
}

std::string ListingLine(const WatchEntry& entry, const std::optional<ValueRecord>& value) {
  ValueRecord shown;
  shown.type = entry.type;
  if (value) shown = *value;
  std::string text = TypeCastText(shown) + " " + entry.expression + " = ";
  std::string valueText = "????";
  if (value) RunUnderNestedErrorTrap([&] { valueText = ValueText(*value); });
  return text + valueText;
}

std::string NumberPrefix(int n) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%2d| ", n + 1);
  return prefix;
}

}  // namespace

bool FormatWatchEntry(std::string& line, int n) {
  line.clear();
  if (n < 0 || n >= static_cast<int>(WatchList.size())) return false;
  const WatchEntry& entry = WatchList[static_cast<std::size_t>(n)];
  line = NumberPrefix(n);
  // This test precedes the running check, so a memory watch is dumped even while the target runs,
  // and it reports true whatever the dump produced.
  if (entry.memory) {
    line += MemoryWatchLine(entry);
    return true;
  }
  if (TargetRunState & kTargetRunning) {
    line += "----------";
    // Dashes count as a valid line: true here means only that the expression was not found
    // invalid.
    return true;
  }
  const std::optional<ValueRecord> value = WatchValue(entry);
  line += ListingLine(entry, value);
  return value.has_value();
}

int BuildWatchList() {
  watchTree.Begin();
  // Here a running target replaces the whole list, memory watches included, by one message line.
  // The open nodes remain remembered for the next build.
  if (TargetRunState & kTargetRunning) {
    LoadMessage(kMsgTargetRunning);
    std::string message = MessageText;
    while (!message.empty() && message.front() == '\n') message.erase(0, 1);
    watchTree.AddText(message);
    return watchTree.Count();
  }
  for (std::size_t i = 0; i < WatchList.size() && !watchTree.Full(); ++i) {
    const WatchEntry& entry = WatchList[i];
    const int n = static_cast<int>(i);
    if (entry.memory) {
      // With no value and an empty expression, a memory watch gets no mark and cannot open.
      watchTree.AddRoot(n, NumberPrefix(n) + MemoryWatchLine(entry), kMarkColumn, std::string(), std::nullopt);
      continue;
    }
    const std::optional<ValueRecord> value = WatchValue(entry);
    std::string line = NumberPrefix(n) + ListingLine(entry, value);
    // Opening children reads the target, so each root has its own trap: a failure below one watch
    // does not end the loop for the following ones.
    RunUnderNestedErrorTrap([&] { watchTree.AddRoot(n, line, kMarkColumn, entry.expression, value); });
  }
  return watchTree.Count();
}

std::string GetWatchLine(int n) {
  if (n & kExpressionRequest) {
    const TreeNode* node = watchTree.Node(n & ~kExpressionRequest);
    return node ? node->expression : std::string();
  }
  return watchTree.Line(n);
}

int WatchNodeExpand(bool set, int n) { return watchTree.NodeFlags(n, set); }

void ForgetWatchExpansions() { watchTree.ForgetExpansions(); }

}  // namespace melotax
