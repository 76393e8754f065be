// The eight exported functions over the one open port.

#include "vozuzo/port.h"
#include "vozuzo/port_config.h"
#include "vozuzo/raw_stream.h"
#include "vozuzo/stream_port.h"
#include "vozuzo/vozuzo.h"

namespace vozuzo {

namespace {

// At most one port is open at a time, and a null `port` means closed. An empty `opener` selects
// the configured ports.
struct DriverState {
  std::unique_ptr<Port> port;
  PortOpener opener;
};

// Built on first use, so an opener can be set even while other static objects are being
// initialised.
DriverState& state() {
  static DriverState s;
  return s;
}

// Rates are in units of 100 baud: 96 is 9600 and 1152 is 115200.
bool isSupportedRate(int32_t value) {
  for (int32_t v : {96, 192, 384, 576, 768, 1152}) {
    if (v == value) return true;
  }
  return false;
}

}  // namespace

// Takes effect at the next open; a port that is already open stays as it is.
void setPortOpener(PortOpener opener) { state().opener = std::move(opener); }

// Kinds 1 to 8 are COM numbers, while 9 to 11 are refused, each with its own error. `error` is not
// cleared on success, so the caller must set it to VOZUZO_OK first.
std::unique_ptr<Port> openConfiguredPort(int32_t kind, int32_t value, int32_t& error) {
  constexpr int32_t kIsa = 9, kPci = 10, kLpt = 11;
  switch (kind) {
    case kIsa:
      error = VOZUZO_ERR_NO_ISA;
      return nullptr;
    case kPci:
      error = VOZUZO_ERR_NO_PCI;
      return nullptr;
    case kLpt:
      error = VOZUZO_ERR_NO_LPT;
      return nullptr;
    default:
      break;
  }
  if (kind < 1 || kind > 8) {
    error = VOZUZO_ERR_NO_DEVICE;
    return nullptr;
  }
  const auto target = resolveComPort(kind);
  if (!target) {
    error = VOZUZO_ERR_NO_DEVICE;
    return nullptr;
  }
  // A TCP peer has no baud rate, so `value` is not checked on this path.
  if (target->kind == PortTarget::Kind::Tcp) {
    auto stream = openTcpStream(target->host, target->port, error);
    return stream ? std::make_unique<StreamPort>(std::move(stream), true) : nullptr;
  }
  // Only the listed positive rates get past this check, so the cast to unsigned below cannot wrap.
  if (!isSupportedRate(value)) {
    error = VOZUZO_ERR_CANNOT_CONNECT;
    return nullptr;
  }
  auto stream = openSerialStream(target->device, static_cast<uint32_t>(value) * 100, error);
  return stream ? std::make_unique<StreamPort>(std::move(stream), false) : nullptr;
}

}  // namespace vozuzo

using vozuzo::state;

extern "C" {

// The old port is closed before the new one is opened, so the same device can be opened again; if
// the open fails, no port is left.
int32_t LumOpenCommonDriver(int32_t portKind, int32_t portValue) {
  auto& s = state();
  s.port.reset();
  int32_t error = VOZUZO_OK;
  s.port = s.opener ? s.opener(portKind, portValue, error) : vozuzo::openConfiguredPort(portKind, portValue, error);
  // An opener that returns null without a reason still yields an error, so VOZUZO_OK means that a
  // port is open.
  if (!s.port && error == VOZUZO_OK) error = VOZUZO_ERR_CANNOT_CONNECT;
  return error;
}

// Closing twice is harmless: resetting an empty pointer does nothing.
int32_t LumCloseCommonDriver(void) {
  state().port.reset();
  return VOZUZO_OK;
}

int32_t LumPutCharCommonDriver(uint8_t byte) {
  auto& port = state().port;
  return port ? port->write(&byte, 1) : VOZUZO_ERR_NOT_OPEN;
}

// A closed port is reported ahead of a null pointer.
int32_t LumGetCharCommonDriver(uint8_t* byte, uint32_t timeoutMs) {
  auto& port = state().port;
  if (!port) return VOZUZO_ERR_NOT_OPEN;
  return byte ? port->read(byte, 1, timeoutMs) : VOZUZO_ERR_COMMUNICATION;
}

// On an open port a zero length succeeds before the buffer is looked at, so null is accepted with
// it.
int32_t LumPutBlockCommonDriver(const uint8_t* buffer, uint32_t length) {
  auto& port = state().port;
  if (!port) return VOZUZO_ERR_NOT_OPEN;
  if (length == 0) return VOZUZO_OK;
  return buffer ? port->write(buffer, length) : VOZUZO_ERR_COMMUNICATION;
}

int32_t LumGetBlockCommonDriver(uint8_t* buffer, uint32_t length, uint32_t timeoutMs) {
  auto& port = state().port;
  if (!port) return VOZUZO_ERR_NOT_OPEN;
  if (length == 0) return VOZUZO_OK;
  return buffer ? port->read(buffer, length, timeoutMs) : VOZUZO_ERR_COMMUNICATION;
}

int32_t LumSendBreakCommonDriver(void) {
  auto& port = state().port;
  return port ? port->sendBreak() : VOZUZO_ERR_NOT_OPEN;
}

// Gives 0, not an error code, when no port is open, so callers can read the result as a byte
// count. Larger counts are capped at the int32_t maximum.
int32_t LumGetCheckCommonDriver(void) {
  auto& port = state().port;
  if (!port) return 0;
  const size_t n = port->available();
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}

}  // extern "C"
