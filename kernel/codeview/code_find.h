// The find of the command and code windows (Ctrl+Q F, Ctrl+L): the command
// task prepares the search, the window searches its lines (GUI request 4)
// and the task brings the match into view and marks it.
#pragma once

namespace melotax {

// mode 0 a new search, 1 find next. Searches the command pane's scroll-back
// without the code focus, else the code view (not the disassembly while the
// target runs). A find-next goes on after the last match of the pane while
// the pane has not moved since; otherwise it starts from the pane's view.
void FindTextInWindow(int mode);

}  // namespace melotax
