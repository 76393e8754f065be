/*
 * Finds the folder of the module that holds this code and names the Windows serial devices.
 */
#include <windows.h>

#include <string>

#include "vozuzo/port_config.h"

namespace vozuzo {

std::string libraryDirectory() {
  HMODULE self = nullptr;
  // The function's own address selects the module, so inside a DLL this is the DLL's folder, not
  // the program's. The reference count is unchanged, so nothing has to be freed.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&libraryDirectory), &self)) {
    return {};
  }
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  // A result of MAX_PATH means that the path was cut off; it counts as unknown.
  if (n == 0 || n >= MAX_PATH) return {};
  std::string dir(path, n);
  const auto slash = dir.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : dir.substr(0, slash);
}

std::string defaultSerialDevice(int comNumber) { return "\\\\.\\COM" + std::to_string(comNumber); }

}  // namespace vozuzo
