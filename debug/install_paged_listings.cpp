/*
 * Routes a request for more lines to the memory dump or the trace display.
 */
#include "debug/install_paged_listings.h"

#include "debug/memory/memory_dump.h"
#include "debug/trace/trace_display.h"
#include "kernel/input/key_hooks.h"

namespace melotax {

void InstallPagedListings() {
  // Must accept the same two states that ContinueListing tells apart; when both are active, the
  // dump goes first.
  KeyHooks.CanContinueListing = [] { return DumpPaging || TraceDisplayActive != 0; };
  KeyHooks.ContinueListing = [] {
    if (DumpPaging)
      ContinueDump();
    else
      ContinueTraceDisplay();
  };
}

}  // namespace melotax
