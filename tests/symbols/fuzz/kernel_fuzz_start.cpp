// The start of every fuzz target that runs the command kernel: a fresh
// scratch folder as the current directory for the files it reads and writes,
// and the symbol subsystem bound to the kernel as in the debugger.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "symbols/bindings/kernel_binding.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "melotax-fuzz-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  std::filesystem::current_path(folder);
  melotax::InstallSymbolHooks();
  return 0;
}
