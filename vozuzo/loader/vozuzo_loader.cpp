/*
 * Looks up the driver's functions by name in a local table and copies it to the caller only when
 * all eight are found, so a failure leaves the caller's table unchanged.
 */
#include "vozuzo/loader/vozuzo_loader.h"

#include <windows.h>

namespace vozuzo {

namespace {

// `Fn` is deduced from the slot, which gives the untyped address its signature.
template <typename Fn>
bool bind(HMODULE module, const char* name, Fn& slot, std::string& error) {
  FARPROC proc = GetProcAddress(module, name);
  if (proc == nullptr) {
    error = std::string("VOZUZO.DLL has no function ") + name;
    return false;
  }
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
  return true;
}

}  // namespace

bool loadVozuzoDriver(melotax::DriverTable& table, std::string& error) {
  // Kept between calls, so the library is loaded once; after a failed load it is still null and
  // the next call tries again.
  static HMODULE module = nullptr;
  if (module == nullptr) module = LoadLibraryA("VOZUZO.DLL");
  if (module == nullptr) {
    error = "Cannot load VOZUZO.DLL";
    return false;
  }
  melotax::DriverTable t{};
  // The chain stops at the first missing function, so `error` names that one.
  const bool ok = bind(module, "LumOpenCommonDriver", t.openDriver, error) &&
                  bind(module, "LumCloseCommonDriver", t.closeDriver, error) &&
                  bind(module, "LumPutCharCommonDriver", t.putChar, error) &&
                  bind(module, "LumGetCharCommonDriver", t.getChar, error) &&
                  bind(module, "LumPutBlockCommonDriver", t.putBlock, error) &&
                  bind(module, "LumGetBlockCommonDriver", t.getBlock, error) &&
                  bind(module, "LumSendBreakCommonDriver", t.sendBreak, error) &&
                  bind(module, "LumGetCheckCommonDriver", t.getCheck, error);
  if (ok) table = t;
  return ok;
}

}  // namespace vozuzo
