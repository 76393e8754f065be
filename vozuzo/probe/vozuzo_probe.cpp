// vozuzo-probe: checks that a COM port reaches the emulator's ROM monitor.
// It opens the port through the driver library exactly as the debugger does
// (port mapping, probe, board and ROM checks) and prints the monitor's version.
//
//   vozuzo-probe [COMn] [baud]      defaults: COM1 115200
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "link/emulator_link.h"

#ifdef _WIN32
#include "vozuzo/loader/vozuzo_loader.h"
#else
#include "vozuzo/direct_table.h"
#endif

namespace {

bool parsePort(const char* text, uint32_t& kind) {
  if (std::strlen(text) != 4 || (std::strncmp(text, "COM", 3) != 0 && std::strncmp(text, "com", 3) != 0)) return false;
  if (text[3] < '1' || text[3] > '8') return false;
  kind = static_cast<uint32_t>(text[3] - '0');
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  melotax::LinkOptions options;
  options.portValue = 1152;
  if (argc > 3 || (argc > 1 && !parsePort(argv[1], options.portKind))) {
    std::fprintf(stderr, "usage: vozuzo-probe [COM1..COM8] [baud]\n");
    return 2;
  }
  if (argc > 2) options.portValue = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10) / 100);

  melotax::LinkEnvironment env;
  // Leave the debugger's own VkdMon.log in the working directory alone.
  env.logDirectory = std::filesystem::temp_directory_path().string();
#ifdef _WIN32
  std::string error;
  if (!vozuzo::loadVozuzoDriver(env.driver, error)) {
    std::fprintf(stderr, "vozuzo-probe: %s\n", error.c_str());
    return 1;
  }
#else
  env.driver = vozuzo::directDriverTable();
#endif
  melotax::EmulatorLink link(env, options);
  melotax::LumOpenParams params;
  if (link.LumOpen(params) == 0) {
    std::string text;
    link.LumGetErrorString(params.errorCode, text);
    std::fprintf(stderr, "COM%u: %s (%u)\n", options.portKind, text.c_str(), params.errorCode);
    return 1;
  }
  std::string version(1, static_cast<char>(melotax::kMonitorCommandVersion));
  link.LumCommand(version, 0);
  std::printf("COM%u: %s", options.portKind, version.c_str());
  link.LumClose();
  return 0;
}
