/*
 * Decides whether a COM number leads to a serial device or a TCP peer. A setting is looked for in
 * the environment, then in VOZUZO.INI beside the library, then in the working directory, and the
 * first one found is parsed. Without any, the platform's default device is used.
 */
#include "vozuzo/port_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vozuzo {

namespace {

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

bool equalsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper is undefined for negative values, so bytes above 0x7F must be made unsigned
           // first.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> readFile(const std::string& path) {
  // Binary mode keeps carriage returns; trim removes them from each line later.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> iniValueIn(const std::string& directory, const std::string& key) {
  const std::string path = directory.empty() ? "VOZUZO.INI" : directory + "/VOZUZO.INI";
  const auto text = readFile(path);
  if (!text) return std::nullopt;
  return findIniValue(*text, key);
}

}  // namespace

// The first matching key wins, and section headers are skipped, so a key counts in whichever
// section it stands. A key with nothing after the `=` gives an empty string, not nullopt.
std::optional<std::string> findIniValue(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (equalsNoCase(trim(line.substr(0, eq)), key)) return trim(line.substr(eq + 1));
  }
  return std::nullopt;
}

std::optional<PortTarget> parsePortTarget(const std::string& value) {
  PortTarget target;
  if (value.size() > 4 && equalsNoCase(value.substr(0, 4), "tcp:")) {
    const std::string rest = value.substr(4);
    // The last colon splits off the port, so the host may contain colons: "tcp:::1:4000" gives
    // host "::1" and port 4000.
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    unsigned port = 0;
    const char* first = rest.data() + colon + 1;
    const char* last = rest.data() + rest.size();
    const auto [end, ec] = std::from_chars(first, last, port);
    // Refuses an empty port, trailing characters as in "80x", and numbers outside 1 to 65535.
    if (ec != std::errc() || end != last || port == 0 || port > 65535) return std::nullopt;
    target.kind = PortTarget::Kind::Tcp;
    target.host = rest.substr(0, colon);
    target.port = static_cast<uint16_t>(port);
    return target;
  }
  if (value.empty()) return std::nullopt;
  target.device = value;
  return target;
}

std::optional<PortTarget> resolveComPort(int comNumber) {
  const std::string key = "COM" + std::to_string(comNumber);
  std::optional<std::string> value;
  // For port 3 the variable is VOZUZO_COM3. Even a blank one counts as found and keeps the INI
  // files from being read.
  if (const char* env = std::getenv(("VOZUZO_" + key).c_str())) value = trim(env);
  // An empty directory stands for the working directory, which the next line searches anyway.
  if (!value && !libraryDirectory().empty()) value = iniValueIn(libraryDirectory(), key);
  if (!value) value = iniValueIn("", key);
  if (!value) {
    PortTarget own;
    own.device = defaultSerialDevice(comNumber);
    return own;
  }
  // A setting that cannot be parsed gives nullopt, without falling back to the default device.
  return parsePortTarget(*value);
}

}  // namespace vozuzo
