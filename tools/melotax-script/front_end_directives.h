// What a window of the window program does between two keys, for
// melotax-script:
//
//   {CORE code [KIND=k] [CELL=column,row] [POS=p] [W0=x] [TEXT=text]}
//       sends the core command code (hexadecimal, 8001 to 8400) as its window
//       does: CELL is the clicked cell (ClickCell, TextScreen coordinates:
//       the code pane's first row is 1), POS the scroll box's position
//       (0-1000), W0 the first word of the GUI request block (hexadecimal),
//       TEXT (to the closing brace) the text, which goes where that window
//       puts it: OptionLine for add-watch (8101) and echo (8102), else
//       ExprText. KIND is the sending window's kind; by default the window
//       that sends the code: 11 (code window) for clicks (8010, 8011), the
//       view, module and selection codes (8200-8204) and evaluate and watch
//       (8100, 8101), 9 (inspect) for 8102, 6 (break window) for 8300, 5
//       (back-trace) for 8400, 10 (command window) otherwise.
//   {FIND text}
//       the next find dialog asks for text (and keeps the direction the task
//       proposed); a find without one is cancelled.
//   {MODULE name}
//       the next module dialog chooses the file of that name, or whose last
//       path part it is (letters in either case); without it, or when no
//       file has the name, the dialog is cancelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kernel/task/headless_front_end.h"

namespace melotax {

struct CoreKey {
  std::uint16_t code = 0;
  std::uint16_t windowKind = 0;
};

// Carries the directive out up to the key: the core command to put into the
// mailbox (its cell, position, word and text already in place), or none for
// a dialog answer. A malformed directive is reported on standard error and
// does nothing.
std::optional<CoreKey> RunFrontEndDirective(std::string_view directive, HeadlessFrontEnd& frontEnd);

}  // namespace melotax
