// The ROM monitor's command bytes as the host sends them, and how long the
// host waits for what ends each one.
#pragma once

#include <cstdint>

namespace melotax {

enum class MonitorCommand : uint8_t {
  Sync = 0x00,
  PrepareRun2 = 0x03,
  ReadTlb = 0x06,
  WriteTlb = 0x07,
  FpuArea = '8',
  FpuSaveEven = '9',
  FpuSaveOdd = ':',
  FpuLoadEven = ';',
  FpuLoadOdd = '<',
  Read8 = '@',
  Read16 = 'A',
  Read32 = 'B',
  Write8 = 'C',
  Write16 = 'D',
  Write32 = 'E',
  BlockRead = 'P',
  BlockWrite = 'Q',
  Fill8 = 'R',
  Fill16 = 'S',
  Fill32 = 'T',
  StopReply1 = 'U',
  WriteGpr = 0x60,
  WriteCp0 = 'a',
  PrepareRun = 'b',
  Go = 'g',
  ReadGpr = 'q',
  ReadCp0 = 'r',
  StopReply2 = 'w',
  EndConversation = '{',
  Identify = '|',
  StoredRomSum = '}',
  ComputeRomSum = '~',
  Probe = 0xAA,
};

// The monitor acknowledges a command with this byte and no other: any other
// byte where the acknowledge belongs means the answer is out of step.
inline constexpr uint8_t kMonitorAck = 0x06;

// Each byte of a field or an answer, and a block write's payload.
inline constexpr uint32_t kByteTimeoutMs = 5000;
// The fixed part of a block read's time-out (the line time is added).
inline constexpr uint32_t kBlockTimeoutMs = 5000;
// The probe's echo, and the stop byte of a running target once one waits.
inline constexpr uint32_t kProbeReplyTimeoutMs = 5000;
inline constexpr uint32_t kStopByteTimeoutMs = 5000;
// A single step that has not stopped by then has hung the CPU.
inline constexpr uint32_t kStepTimeoutMs = 3000;

struct MonitorCommandEntry {
  MonitorCommand command;
  uint32_t ackTimeoutMs;  // for the acknowledge (a fill's final reply) that ends it; 0: none
};

// clang-format off
inline constexpr MonitorCommandEntry kMonitorCommands[] = {
    {MonitorCommand::Probe, 0},            {MonitorCommand::Sync, 0},
    {MonitorCommand::EndConversation, 0},  {MonitorCommand::Identify, 0},
    {MonitorCommand::StoredRomSum, 0},     {MonitorCommand::ComputeRomSum, 0},
    {MonitorCommand::Read8, 5000},         {MonitorCommand::Read16, 5000},
    {MonitorCommand::Read32, 5000},        {MonitorCommand::Write8, 5000},
    {MonitorCommand::Write16, 5000},       {MonitorCommand::Write32, 5000},
    {MonitorCommand::BlockRead, 5000},     {MonitorCommand::BlockWrite, 5000},
    {MonitorCommand::Fill8, 15000},        {MonitorCommand::Fill16, 15000},
    {MonitorCommand::Fill32, 15000},       {MonitorCommand::ReadGpr, 5000},
    {MonitorCommand::WriteGpr, 5000},      {MonitorCommand::ReadCp0, 5000},
    {MonitorCommand::WriteCp0, 5000},      {MonitorCommand::ReadTlb, 5000},
    {MonitorCommand::WriteTlb, 5000},      {MonitorCommand::FpuArea, 0},
    {MonitorCommand::FpuSaveEven, 5000},   {MonitorCommand::FpuSaveOdd, 5000},
    {MonitorCommand::FpuLoadEven, 5000},   {MonitorCommand::FpuLoadOdd, 5000},
    {MonitorCommand::PrepareRun, 5000},    {MonitorCommand::PrepareRun2, 5000},
    {MonitorCommand::Go, 0},               {MonitorCommand::StopReply1, 5000},
    {MonitorCommand::StopReply2, 5000},
};
// clang-format on

constexpr uint32_t AckTimeoutMs(MonitorCommand command) {
  for (const MonitorCommandEntry& entry : kMonitorCommands)
    if (entry.command == command) return entry.ackTimeoutMs;
  return 0;
}

}  // namespace melotax
