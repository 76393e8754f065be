// The requests an IDE leaves for the command task (IdeRequest), carried out
// at the task's next idle poll: show a source line or an address, run, step,
// stop, set or clear a breakpoint, refresh windows.
#pragma once

namespace melotax {

// Serves IdeRequest (in service it reads 0xFF, afterwards 0).
void ServiceIdeRequest();

// Makes the task's idle poll serve the IDE's requests.
void InstallIdeRequests();

}  // namespace melotax
