// melotax-script's list windows: what the window program's watch, locals,
// stack, back-trace and inspect windows show, taken from the same line
// providers on the window side, between two keys.
//
//   {SHOW WATCH}      the watch window's lines
//   {SHOW LOCALS}     the local window's lines
//   {SHOW STACK n}    the first n lines of the stack window (default 8)
//   {SHOW BACKTRACE}  the back-trace window's lines
//   {SHOW INSPECT}    the inspect window the last inspection opened: its
//                     header line and the lines below it
//   {OPEN WATCH n}    Enter on line n (from 0) of the watch window: opens or
//   {OPEN LOCALS n}   closes that node (the local window's likewise)
//
// A SHOW prints "--- <name> window" and the lines on standard output; the
// command pane at the end then follows "--- command pane".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace melotax {

class ListWindows {
 public:
  // The text a directive prints (empty for OPEN); none for an unknown one.
  std::optional<std::string> Run(std::string_view directive);
  // The expression of the inspect window the task asked to open.
  void OpenInspect(std::string expression) { inspectExpression_ = std::move(expression); }

 private:
  std::string inspectExpression_;
  int localsTop_ = 0;
  int localsCursor_ = 0;
};

}  // namespace melotax
