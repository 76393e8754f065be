#include <string>

#include "vozuzo/port_config.h"

namespace vozuzo {

// Linked into the program itself: the working directory is the place to look.
std::string libraryDirectory() { return {}; }

std::string defaultSerialDevice(int comNumber) { return "/dev/ttyS" + std::to_string(comNumber - 1); }

}  // namespace vozuzo
