/*
 * Plays the target's ROM monitor one byte at a time. onHostByte() answers probes directly and
 * otherwise collects a command in pending_ until its fields are complete, then execute() changes
 * the memory and register model, queues the answer and records the command. Numbers in fields and
 * answers travel low byte first; littleEndian changes only how units lie in the target's memory.
 * The test's alterAnswer hook sees an answer last, after the command has been recorded.
 */
#include "tests/link/fake_monitor.h"

#include <cstdio>

namespace linktest {

namespace {

std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
  return b;
}

// Gives the name tests compare with: 'B' stays "B", while 0x06 becomes "06". A space counts as
// unprintable and becomes "20".
std::string commandName(uint8_t c) {
  if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  char b[8];
  std::snprintf(b, sizeof b, "%02X", c);
  return b;
}

// The order of these lists is the order of the words on the line. The write list leaves out 1, 8,
// 15 and 27, which can only be read, and its 21 entries must match the 21 words fieldBytes()
// expects for 'a'.
constexpr int kCp0Read[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 26, 27, 28, 29, 30};
constexpr int kCp0Write[] = {0, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 26, 28, 29, 30};

// Bit 0 of the group picks the upper sixteen registers and bit 1 the odd ones. Group 3 with i = 2
// gives 16 + 4 + 1 = 21.
int groupRegister(int group, int i) { return (group & 1) * 16 + 2 * i + (group >> 1); }

}  // namespace

FakeMonitor::FakeMonitor() { setVersionStrings({"VR4300 monitor", "V1.0", "1999/01/01"}); }

uint8_t FakeMonitor::read8(uint32_t a) const {
  const auto it = memory.find(a);
  return it == memory.end() ? 0 : it->second;
}

// Bytes 12 34 read as a unit of 2 give 0x3412 on a little-endian target and 0x1234 on a big-endian
// one.
uint32_t FakeMonitor::readUnit(uint32_t a, int unit) const {
  uint32_t v = 0;
  for (int i = 0; i < unit; ++i) {
    const int shift = littleEndian ? 8 * i : 8 * (unit - 1 - i);
    v |= static_cast<uint32_t>(read8(a + static_cast<uint32_t>(i))) << shift;
  }
  return v;
}

void FakeMonitor::writeUnit(uint32_t a, uint32_t v, int unit) {
  for (int i = 0; i < unit; ++i) {
    const int shift = littleEndian ? 8 * i : 8 * (unit - 1 - i);
    write8(a + static_cast<uint32_t>(i), static_cast<uint8_t>(v >> shift));
  }
}

// Lays the strings end to end, each with its null. Only 128 bytes are cleared beforehand, and
// longer text runs on past them.
void FakeMonitor::setVersionStrings(const std::vector<std::string>& strings) {
  uint32_t at = infoBlock;
  for (uint32_t i = 0; i < 128; ++i) write8(infoBlock + i, 0);
  for (const std::string& s : strings) {
    for (char c : s) write8(at++, static_cast<uint8_t>(c));
    write8(at++, 0);
  }
}

// Number of bytes that follow the command byte. An unknown command gets 0, so it is executed at
// once, recorded and left unanswered. For 'Q' this covers the two addresses only; onHostByte()
// adds the data.
size_t FakeMonitor::fieldBytes(uint8_t c) const {
  switch (c) {
    case '@':
    case 'A':
    case 'B':
    case 0x06:
      return 4;
    case 'C':
      return 5;
    case 'D':
      return 6;
    case 'E':
    case 'P':
    case 'Q':
    case '~':
      return 8;
    case 'R':
    case 'S':
    case 'T':
      return 12;
    case 0x60:
      return 35 * 4;
    case 'a':
      return 21 * 4;
    case 0x07:
      return 20;
    case '9':
    case ':':
    case ';':
    case '<':
      return 1;
    default:
      return 0;
  }
}

// Reads the word numbered from 0 after the command byte, so its four bytes must already be in
// pending_. The top byte is made unsigned before the shift, which could otherwise reach the sign
// bit of an int.
uint32_t FakeMonitor::field(size_t at) const {
  const size_t i = 1 + at * 4;
  return pending_[i] | (pending_[i + 1] << 8) | (pending_[i + 2] << 16) |
         (static_cast<uint32_t>(pending_[i + 3]) << 24);
}

void FakeMonitor::sendLong(std::deque<uint8_t>& replies, uint32_t v) const {
  for (int i = 0; i < 4; ++i) replies.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void FakeMonitor::onHostByte(uint8_t byte, std::deque<uint8_t>& replies) {
  ++bytesFromHost;
  if (silent) return;
  // 0xAA is a probe only between commands; inside one it is an ordinary data byte.
  if (pending_.empty() && byte == 0xAA) {
    ++probes;
    if (probes <= probesToIgnore) return;
    if (holdFirstEcho && !echoHeld_) {
      echoHeld_ = true;
      return;
    }
    // The second probe gets two echoes, which leaves one byte too many on the line. Both flags are
    // cleared, so this happens once.
    if (echoHeld_) {
      replies.push_back(0xAA);  // the late echo of the earlier probe
      echoHeld_ = false;
      holdFirstEcho = false;
    }
    replies.push_back(0xAA);
    return;
  }
  pending_.push_back(byte);
  size_t needed = 1 + fieldBytes(pending_[0]);
  // The data length is known only when both addresses are in, at 9 bytes. From 0x100 to 0x110 the
  // command needs 9 + 16 = 25 bytes.
  if (pending_[0] == 'Q' && pending_.size() >= 9) needed += field(1) - field(0);
  if (pending_.size() < needed) return;
  // The queue may still hold earlier bytes the host has not read, so the hook is given only what
  // this command added.
  const size_t answerStart = replies.size();
  execute(replies);
  pending_.clear();
  if (alterAnswer) {
    std::vector<uint8_t> answer(replies.begin() + static_cast<std::ptrdiff_t>(answerStart), replies.end());
    replies.resize(answerStart);
    alterAnswer(commands.back(), answer);
    replies.insert(replies.end(), answer.begin(), answer.end());
  }
}

void FakeMonitor::stop(const StopReport& report, std::deque<uint8_t>& replies) {
  running = false;
  if (report.pc != 0) gpr[32] = report.pc;
  replies.push_back(report.byte);
}

// Each break is counted, but a target that is already stopped sends no report.
void FakeMonitor::onBreak(std::deque<uint8_t>& replies) {
  ++breaks;
  if (running) stop(stopAtBreak, replies);
}

void FakeMonitor::execute(std::deque<uint8_t>& r) {
  const uint8_t c = pending_[0];
  std::string record = commandName(c);
  // 'C' and 'D' carry a value shorter than a word and add their own text below. The register loads
  // 0x60 and 'a' are recorded by name alone.
  const size_t fields = c == 'C' || c == 'D' || c == '9' || c == ':' || c == ';' || c == '<' ? 0 : fieldBytes(c) / 4;
  for (size_t i = 0; i < fields && c != 0x60 && c != 'a'; ++i) record += " " + hex(field(i));
  switch (c) {
    case '|':
      sendLong(r, monitorId);
      sendLong(r, infoBlock);
      break;
    case '}':
      sendLong(r, 0xBFC00000);
      sendLong(r, 0xBFC10000);
      sendLong(r, storedSum);
      break;
    case '~':
      sendLong(r, computedSum);
      break;
    case '@':
      r.push_back(read8(field(0)));
      r.push_back(kAck);
      break;
    case 'A': {
      const uint32_t v = readUnit(field(0), 2);
      r.push_back(static_cast<uint8_t>(v));
      r.push_back(static_cast<uint8_t>(v >> 8));
      r.push_back(kAck);
      break;
    }
    case 'B':
      sendLong(r, readUnit(field(0), 4));
      r.push_back(kAck);
      break;
    case 'C':
      record += " " + hex(field(0)) + " " + hex(pending_[5]);
      write8(field(0), pending_[5]);
      r.push_back(kAck);
      break;
    case 'D': {
      const uint32_t v = pending_[5] | (pending_[6] << 8);
      record += " " + hex(field(0)) + " " + hex(v);
      writeUnit(field(0), v, 2);
      r.push_back(kAck);
      break;
    }
    case 'E':
      writeUnit(field(0), field(1), 4);
      r.push_back(kAck);
      break;
    case 'P':
      // The end address is exclusive, so equal addresses give just the acknowledge. The end must
      // not lie below the start, because the loop stops only on equality.
      for (uint32_t a = field(0); a != field(1); ++a) r.push_back(read8(a));
      r.push_back(kAck);
      break;
    case 'Q': {
      const uint32_t n = field(1) - field(0);
      record += " [" + std::to_string(n) + "]";
      for (uint32_t i = 0; i < n; ++i) write8(field(0) + i, pending_[9 + i]);
      r.push_back(kAck);
      break;
    }
    case 'R':
    case 'S':
    case 'T': {
      const int unit = c == 'R' ? 1 : c == 'S' ? 2 : 4;
      for (uint32_t a = field(0); a < field(1); a += static_cast<uint32_t>(unit)) writeUnit(a, field(2), unit);
      // Fills answer with a scripted list, one zero byte by default, in place of the acknowledge.
      for (uint8_t b : fillReplies) r.push_back(b);
      break;
    }
    case 'q':
      for (uint32_t v : gpr) sendLong(r, v);
      r.push_back(kAck);
      break;
    case 0x60:
      for (size_t i = 0; i < 35; ++i) gpr[i] = field(i);
      r.push_back(kAck);
      break;
    case 'r':
      for (int reg : kCp0Read) sendLong(r, cp0[static_cast<size_t>(reg)]);
      r.push_back(kAck);
      break;
    case 'a':
      for (size_t i = 0; i < std::size(kCp0Write); ++i) cp0[static_cast<size_t>(kCp0Write[i])] = field(i);
      r.push_back(kAck);
      break;
    case 0x06: {
      const Tlb& t = tlb[field(0) % 32];
      sendLong(r, t.lo0);
      sendLong(r, t.lo1);
      sendLong(r, t.mask);
      sendLong(r, t.hi);
      r.push_back(kAck);
      break;
    }
    case 0x07:
      tlb[field(4) % 32] = Tlb{field(0), field(1), field(2), field(3)};
      r.push_back(kAck);
      break;
    case '8':
      sendLong(r, fpuArea);
      break;
    case '9':
    case ':': {
      // ':' with 1 selects group 3, the odd registers 17 to 31. The values go through target
      // memory at fpuArea, which the host learns from '8'.
      const int group = (c == ':' ? 2 : 0) + (pending_[1] & 1);
      record += " " + hex(pending_[1]);
      for (int i = 0; i < 8; ++i) {
        const uint64_t v = fpr[static_cast<size_t>(groupRegister(group, i))];
        const uint32_t at = fpuArea + 8 * static_cast<uint32_t>(i);
        // Each 64-bit register is stored as two words in the target's byte order, the low word
        // first when little-endian. fcr31 follows the eight registers at offset 64.
        writeUnit(littleEndian ? at : at + 4, static_cast<uint32_t>(v), 4);
        writeUnit(littleEndian ? at + 4 : at, static_cast<uint32_t>(v >> 32), 4);
      }
      writeUnit(fpuArea + 64, fcr31, 4);
      r.push_back(kAck);
      break;
    }
    case ';':
    case '<': {
      const int group = (c == '<' ? 2 : 0) + (pending_[1] & 1);
      record += " " + hex(pending_[1]);
      for (int i = 0; i < 8; ++i) {
        const uint32_t at = fpuArea + 8 * static_cast<uint32_t>(i);
        const uint64_t lo = readUnit(littleEndian ? at : at + 4, 4);
        const uint64_t hi = readUnit(littleEndian ? at + 4 : at, 4);
        fpr[static_cast<size_t>(groupRegister(group, i))] = (hi << 32) | lo;
      }
      fcr31 = readUnit(fpuArea + 64, 4);
      r.push_back(kAck);
      break;
    }
    case 'b':
    case 0x03:
    case 'U':
    case 'w':
      r.push_back(kAck);
      break;
    case 'g':
      // Set before the hook, so onGo sees a running target. Noise is queued ahead of the stop
      // report, and without stopAtGo the target runs on until onBreak().
      running = true;
      if (onGo) onGo(*this);
      for (uint8_t b : noiseAtGo) r.push_back(b);
      if (stopAtGo) stop(*stopAtGo, r);
      break;
    default:
      break;
  }
  commands.push_back(record);
}

}  // namespace linktest
