// The port commands PI (read I/O ports once, over a range, or until a key)
// and PO (write a port once or until a key).
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

void PortInCommand();   // code 0xAC
void PortOutCommand();  // code 0xAD

// Eight bits, most significant first, a blank after the fourth.
std::string FormatBits8(std::uint8_t byte);
// Waits up to n milliseconds (1 ms steps); 1 when a key came.
int DelayUntilKey(std::uint32_t milliseconds);

// The millisecond sleep of DelayUntilKey; the program may replace it (tests
// do, so that waiting costs no time).
using SleepFunction = void (*)(std::uint32_t milliseconds);
void SetPortSleep(SleepFunction sleep);

}  // namespace melotax
