/*
 * Answers SHOW directives with lines from the debugger's line providers and lets OPEN ones act on
 * a node. Apart from the stack, whose count comes from the directive, a list is built or counted
 * first and then read line by line. The inspect expression must have been set by OpenInspect
 * beforehand.
 */
#include "tools/melotax-script/list_windows.h"

#include <cstdlib>
#include <string>

#include "debug/stack/backtrace.h"
#include "debug/stack/stack_lines.h"
#include "debug/watch/inspect.h"
#include "debug/watch/locals_lines.h"
#include "debug/watch/watch_lines.h"

namespace melotax {

namespace {

constexpr int kDefaultStackLines = 8;

// The number after the directive's name; `otherwise` when there is none.
int Count(std::string_view directive, std::string_view name, int otherwise) {
  // "SHOW STACK 3" gives 3, while "SHOW STACK" or trailing spaces give the default. The directive
  // must already be known to start with the name; text that is no number counts as 0.
  const std::string rest(directive.substr(name.size()));
  return rest.find_first_not_of(' ') == std::string::npos ? otherwise : std::atoi(rest.c_str());
}

// The build call passed as count has run before the first line is fetched. A count of 0 leaves
// just the heading.
std::string Section(std::string_view name, int count, const auto& line) {
  std::string text = "--- " + std::string(name) + " window\n";
  for (int n = 0; n < count; ++n) text += line(n) + "\n";
  return text;
}

}  // namespace

std::optional<std::string> ListWindows::Run(std::string_view directive) {
  if (directive == "SHOW WATCH") return Section("watch", BuildWatchList(), GetWatchLine);
  if (directive == "SHOW LOCALS") return Section("locals", BuildLocalsList(localsTop_, localsCursor_), GetLocalsLine);
  if (directive.starts_with("SHOW STACK"))
    return Section("stack", Count(directive, "SHOW STACK", kDefaultStackLines), GetStackLine);
  if (directive == "SHOW BACKTRACE") return Section("backtrace", BuildBacktraceLines(), GetBacktraceLine);
  if (directive == "SHOW INSPECT") {
    const std::string& e = inspectExpression_;
    std::string text = "--- inspect window\n" + InspectHeaderLine(e) + "\n";
    const std::uint32_t count = InspectLineCount(e);
    for (std::uint32_t n = 0; n < count; ++n) text += InspectLine(e, n) + "\n";
    return text;
  }
  // A window's lines are there before Enter picks one of them.
  if (directive.starts_with("OPEN WATCH")) {
    BuildWatchList();
    WatchNodeExpand(true, Count(directive, "OPEN WATCH", 0));
    return std::string();
  }
  if (directive.starts_with("OPEN LOCALS")) {
    BuildLocalsList(localsTop_, localsCursor_);
    LocalsNodeExpand(true, Count(directive, "OPEN LOCALS", 0));
    return std::string();
  }
  // None, unlike the empty string of OPEN, tells the caller that the directive belongs elsewhere.
  return std::nullopt;
}

}  // namespace melotax
