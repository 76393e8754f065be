/*
 * Maintains the table of watches behind the add and delete commands and the code window's key.
 * AddWatch accepts a memory range or an expression, verifies it, rejects duplicates, appends it
 * and asks the window to refresh. Deleting entries also clears the tree's expansions, because
 * their keys contain table positions that shift. Adding and the delete command are refused while
 * the target runs.
 */
#include "debug/watch/watch_list.h"

#include <algorithm>
#include <cstring>

#include "debug/run/break_table.h"
#include "debug/watch/value_lines.h"
#include "debug/watch/watch_lines.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

// Position is identity here: entry 0 is shown as watch 1, and deleting an entry renumbers those
// after it.
std::vector<WatchEntry> WatchList;

namespace {

enum : MessageId { kMsgBadData = 1, kMsgDuplicateWatch = 50, kMsgWatchTableFull = 107, kMsgTargetRunning = 125 };
constexpr std::uint16_t kStatusWatchFailed = 4;
constexpr std::uint16_t kTargetRunning = 1;
constexpr unsigned kPcRegister = 32;

// Only the typed command reports an error message; the other sources just get false and must
// inform the user themselves.
bool Refuse(WatchSource source, MessageId message) {
  if (source == WatchSource::Command) CmdError(message);
  return false;
}

bool SameDump(const DumpFormatRecord& a, const DumpFormatRecord& b) {
  return a.start == b.start && a.radix == b.radix && a.format == b.format && a.units == b.units && a.size == b.size;
}

// The same dump, or an expression watch of the same text.
bool IsDuplicate(const WatchEntry& entry) {
  return std::any_of(WatchList.begin(), WatchList.end(), [&](const WatchEntry& e) {
    // A memory watch and an expression watch are never duplicates of each other. Expressions are
    // compared as text, so "a+b" and "a + b" count as two watches.
    if (e.memory != entry.memory) return false;
    return entry.memory ? SameDump(e.dump, entry.dump) : e.expression == entry.expression;
  });
}

}  // namespace

// The text argument is used only when the source is neither the command, which reads ParseCursor,
// nor the code cursor.
bool AddWatch(WatchSource source, std::string_view text) {
  if (TargetRunState & kTargetRunning) return Refuse(source, kMsgTargetRunning);
  if (WatchList.size() >= kMaxWatches) return Refuse(source, kMsgWatchTableFull);
  WatchEntry entry;
  std::string expression;
  if (source == WatchSource::Command) {
    char* rest = SkipBlanksPtr(ParseCursor);
    if (*rest != '?') {
      // A dump range: parsed as the dump command's arguments, not dumped.
      ParseCursor = rest;
      // The flag is the parser's only result read here, so an error left from earlier must be
      // cleared first.
      ErrorFlag = 0;
      ParseAndDump(kDumpWatch);
      if (ErrorFlag) return false;
      entry.memory = true;
      // The parsed range is copied out of the shared dump format, so later dumps do not alter this
      // watch.
      entry.dump = DumpFormat;
    } else {
      expression = SkipBlanksPtr(rest + 1);
    }
  } else {
    expression = source == WatchSource::CodeCursor ? KeyHooks.WordAtCodeCursor() : std::string(text);
  }
  if (!entry.memory) {
    while (!expression.empty() && (expression.back() == ' ' || expression.back() == '\t')) expression.pop_back();
    if (expression.empty()) return Refuse(source, kMsgBadData);
    Evaluator& evaluator = ExpressionEvaluator();
    // The reset must come before the evaluation, since the length tested below would otherwise
    // still describe an earlier expression.
    evaluator.ResetValidity();
    const std::optional<ValueRecord> value =
        EvaluateInScope(expression, EvaluatorEnvironment().ReadRegister(kPcRegister));
    // An expression without any name (W ?5) watches nothing.
    if (!value || evaluator.Validity().length == 0) return Refuse(source, kMsgBadData);
    entry.expression = expression;
    // This type is the reference for later displays: a value of an incompatible type is then shown
    // as invalid.
    entry.type = value->type;
  }
  if (IsDuplicate(entry)) return Refuse(source, kMsgDuplicateWatch);
  WatchList.push_back(std::move(entry));
  PostGuiRequest(GuiRequestCode::RefreshWatch);
  return true;
}

void DeleteWatches(std::vector<std::size_t> indexes) {
  std::sort(indexes.begin(), indexes.end());
  // With a repeated index, as in {2, 2}, the second erase would remove the neighbour that moved
  // into position 2.
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  // Erasing from the highest index down keeps the remaining ones correct: for {1, 3}, entry 3 goes
  // first and entry 1 has not moved.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
    if (*it < WatchList.size()) WatchList.erase(WatchList.begin() + static_cast<std::ptrdiff_t>(*it));
  ForgetWatchExpansions();
}

void DeleteAllWatches() {
  WatchList.clear();
  ForgetWatchExpansions();
}

void WatchCommand() { AddWatch(WatchSource::Command); }

void DeleteWatchCommand() {
  if (TargetRunState & kTargetRunning) return CmdError(kMsgTargetRunning);
  if (*SkipBlanksPtr(ParseCursor) == '\0') return DeleteAllWatches();
  std::vector<std::size_t> indexes;
  const int count = ParseNumberList(indexes, WatchList.size());
  // A negative count ends the command with the table unchanged, whereas zero below deletes
  // everything, like a command without arguments.
  if (count < 0) return;
  if (count == 0) return DeleteAllWatches();
  DeleteWatches(std::move(indexes));
}

void AddWatchAtCursor() {
  // AddWatch stays silent for this source, so the status hint is what tells the user that nothing
  // was added.
  if (!AddWatch(WatchSource::CodeCursor)) SetError(kStatusWatchFailed, ErrorKind::Hint);
}

}  // namespace melotax
