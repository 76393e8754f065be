// Commands that stand in for emulator features this system does not have
// (hardware break, events, environment, the unnamed code 232), and NC, the
// monitor's own command passed through.
#pragma once

namespace melotax {

void BhCommand();
// Unsupported while the trace is switched off.
void EvCommand();
void EnvCommand();
void Code232Command();
// Sends "&nc" and the rest of the line through the monitor pass-through.
void NcCommand();

}  // namespace melotax
