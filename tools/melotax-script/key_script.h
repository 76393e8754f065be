// The key notation of melotax-script: plain bytes are typed characters, a
// newline is Enter, and names in braces stand for special keys: {ESC},
// {ENTER}, {BS}, {TAB}, {F1}..{F10}, {UP}, {DOWN}, {LEFT}, {RIGHT}, {HOME},
// {END}, {INS}, {DEL}, {PGUP}, {PGDN}, {END-TASK}, each optionally after
// SHIFT- and/or CTRL- ({SHIFT-CTRL-F3}); CTRL- with a letter or digit is
// that key with Ctrl held ({CTRL-C}, {CTRL-4}). A brace that does not start
// a known name is an ordinary '{'.
//
// {SHOW ...} and {OPEN ...} are no keys but what a list window does between
// two keys: show its lines, open or close one of its nodes (see
// list_windows.h); {CORE ...}, {FIND ...} and {MODULE ...} what another
// window does: send a core command code, answer the next find or module
// dialog (see front_end_directives.h). The brace's text is kept in `window`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace melotax {

struct ScriptKey {
  std::uint16_t character = 0;
  std::uint16_t keyCode = 0;
  std::uint16_t modifiers = 0;
  std::string window;  // a window's action ("SHOW WATCH", "CORE 8010 CELL=2,5"), not a key
};

std::vector<ScriptKey> ParseKeyScript(const std::string& text);

// Esc and Ctrl+C: the keys a user types to stop a command that runs on.
bool StopsABusyCommand(const ScriptKey& key);

}  // namespace melotax
