// The link options of the start-up text (-COM, -BPS, -ISA, -LPT, -PCI, -LOG).
// The one reader of these options: the link parses them before it opens the
// port and the command task parses them again at its start, through the same
// functions, so both always agree.
#pragma once

#include "link/link_types.h"

namespace melotax {

enum class LinkOptionWord {
  Taken,          // a link option, stored in the options
  NotLinkOption,  // some other option: the caller's to read or skip
  Illegal,        // a link option word whose rest is malformed
};

// Reads one option word. `cursor` stands on the letter after the '-'; for a
// taken word it is left behind what was read, otherwise it is not moved.
LinkOptionWord ReadLinkOptionWord(const char*& cursor, LinkOptions& options);

// Reads the link options of a whole start-up text, from the defaults:
// 0 when all were read, 1 at an illegal link option (reading stops there),
// -1 at a word that does not begin with '-'.
int ParseLinkOptions(const char* text, LinkOptions& options);

// The port value of a rate as the options give it (0-3, hundreds of baud or
// baud); 0 when the link does not know the rate.
uint32_t PortValueOfRate(uint32_t rate);

}  // namespace melotax
