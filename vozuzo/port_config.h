// Where each COM port leads: the driver's own configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vozuzo {

struct PortTarget {
  enum class Kind { Serial, Tcp } kind = Kind::Serial;
  std::string device;  // Serial: device name
  std::string host;    // Tcp: peer address
  uint16_t port = 0;   // Tcp: peer port
};

// The value of `key` (case-insensitive) in INI text: "KEY=value" lines; blanks around
// both are dropped, lines starting with ';' or '#' and [section] lines are ignored.
std::optional<std::string> findIniValue(const std::string& text, const std::string& key);

// Parses a mapping value: "tcp:HOST:PORT" or a device name. Empty = malformed.
std::optional<PortTarget> parsePortTarget(const std::string& value);

// The target of COMn from the environment, VOZUZO.INI or the machine's own port.
std::optional<PortTarget> resolveComPort(int comNumber);

// The directory that holds this library ("" when unknown).
std::string libraryDirectory();
std::string defaultSerialDevice(int comNumber);

}  // namespace vozuzo
