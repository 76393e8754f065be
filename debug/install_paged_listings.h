// A line down at the end of the command pane goes on with the listing being
// paged: the last dump, else the trace display's frames.
#pragma once

namespace melotax {

void InstallPagedListings();

}  // namespace melotax
