// The common abort of the command language.
#pragma once

#include <cstdint>

namespace melotax {

// Drops typed-ahead input, ends output capture, turns echo on, reports the
// message (for 34 the error flag is cleared again), closes the statement and
// output copy files, and unwinds to the command loop.
[[noreturn]] void MacroError(std::uint16_t id);

}  // namespace melotax
