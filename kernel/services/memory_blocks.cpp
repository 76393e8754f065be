// Heap blocks of AllocMemory / FreeMemory.
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"

namespace melotax {

namespace {

std::unordered_set<void*>& LiveBlocks() {
  static std::unordered_set<void*> blocks;
  return blocks;
}

}  // namespace

void* AllocMemory(std::size_t size) {
  void* block = size <= MaxBlockSize ? std::calloc(size == 0 ? 1 : size, 1) : nullptr;
  if (block == nullptr) {
    ShowErrorBox(0, "WINDOWS ERROR Memory full");
    return nullptr;
  }
  LiveBlocks().insert(block);
  return block;
}

void FreeMemory(void* block) {
  if (block == nullptr) return;
  if (LiveBlocks().erase(block) == 0) {
    // Freeing what was never allocated here would corrupt the heap: stop now.
    std::fputs("FreeMemory: not a block of AllocMemory\n", stderr);
    std::abort();
  }
  std::free(block);
}

}  // namespace melotax
