// Paging of long listings in the command pane: after a pane-full the user is
// asked whether to go on.
#pragma once

#include "kernel/screen/listing_pager.h"

namespace melotax {

// The question of long listings (message 25), erased again after the key;
// a key already waiting answers it at once. True when the key was Ctrl+C or
// Esc: the listing stops.
bool AskContinue();

// The command pane's pager: pane height from CmdRows, no questions while
// the output is copied to a file, the break key always heard.
ListingPager& ConsolePager();
// Emits the line break after a listing line; true when the listing must stop.
inline bool PagePause() { return ConsolePager().Pause(); }

}  // namespace melotax
