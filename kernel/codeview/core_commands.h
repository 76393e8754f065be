// The core commands of the window front end: key codes of 0x8001 and up that
// a window puts into the KeyEvent mailbox (scroll bar, clicks, evaluate and
// watch, view switches, the module picker, the break window, a back-trace
// frame). The line editor's key wait hands them here; each is served once.
#pragma once

#include <cstdint>
#include <functional>

namespace melotax {

using CoreCommandHandler = std::function<void()>;

// Carries out the code (its text and numbers are in ExprText, OptionLine,
// ClickCell, the KeyEvent and GuiRequest w0, where the window put them).
// Scroll codes (up to 0x8008) act on the pane of the sending window between
// two repaint yields; codes without a handler do nothing.
void HandleCoreCommand(std::uint16_t code);

// The handler of a code that a subsystem outside the kernel serves (evaluate,
// add watch, the break window's operations); replaces the one before.
void SetCoreCommandHandler(std::uint16_t code, CoreCommandHandler handler);
// The handler now set for a code; empty for none.
CoreCommandHandler CoreCommandHandlerFor(std::uint16_t code);

// The code whose handler runs now; 0 outside them.
std::uint16_t CoreCommandBeingServed();

}  // namespace melotax
