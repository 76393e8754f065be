#pragma once
// Opens the emulator link as the frame starts: the driver library, then the
// link with the start-up options; the link's commands and hooks then join
// the command kernel. False after the failure box (the program then ends).
namespace melotax {

bool StartEmulatorLink();

}  // namespace melotax
