// The packed line numbers of a file's procedures.
#include <algorithm>

#include "symbols/readers/ecoff_symbol_reader.h"

namespace melotax::ecoff {

namespace {
constexpr uint32_t kProcBytes = 52;
constexpr int kEscapeDelta = -8;  // the delta is the signed 16-bit value of the next two bytes
constexpr uint32_t kNoLines = 0xFFFFFFFF;
}  // namespace

void SymbolReader::ReadProcedureLines(uint32_t ifd) {
  UseAuxiliaries(ifd);
  struct Proc {
    uint32_t address, symbol, lowLine, lineOffset;
  };
  std::vector<Proc> procs;
  for (uint32_t p = 0; p < fd_.procCount; ++p) {
    const uint8_t* d = file_
                           .View(h_.procOffset + uint64_t(kProcBytes) * (uint64_t(fd_.firstProc) + p), kProcBytes,
                                 LoadDetail::PartProcedureDescriptor)
                           .data();
    Proc proc{file_.U32(d), file_.U32(d + 4), file_.U32(d + 40), file_.U32(d + 48)};
    if (proc.lowLine == kNoLines) continue;
    if (proc.lineOffset > fd_.lineBytes) FailFormat(LoadDetail::ProcedureLinesBeyond, {std::to_string(ifd)});
    procs.push_back(proc);
  }
  if (procs.empty()) return;
  // Procedure addresses count from the file's address, whether the file gives
  // them from its first procedure or as they are in memory.
  uint32_t lowest = procs.front().address;
  for (const Proc& p : procs) lowest = std::min(lowest, p.address);
  for (Proc& p : procs) p.address = fd_.address + (p.address - lowest);
  std::vector<uint32_t> starts;
  for (const Proc& p : procs) starts.push_back(p.lineOffset);
  std::sort(starts.begin(), starts.end());
  std::string_view name = String(h_.stringOffset + fd_.stringBase, fd_.stringBytes, fd_.name, LoadDetail::PartFileName);
  if (db_.modules.AddModule(name, nullptr) != 0) FailFull(LoadDetail::NoRoomSourceFiles);
  ctx_.stepMode = 2;
  auto bytes = file_.View(uint64_t(h_.lineOffset) + fd_.lineOffset, fd_.lineBytes, LoadDetail::PartPackedLines);
  for (const Proc& p : procs) {
    // A procedure's bytes run up to the next procedure's, and its lines up to its end.
    auto next = std::upper_bound(starts.begin(), starts.end(), p.lineOffset);
    uint32_t limit = next != starts.end() ? *next : fd_.lineBytes;
    auto end = procedureEnds_.find(p.symbol);
    uint64_t codeEnd = end != procedureEnds_.end() ? end->second : 0x100000000ull;
    int64_t line = int32_t(p.lowLine);
    uint64_t address = p.address;
    for (uint32_t at = p.lineOffset; at < limit && address < codeEnd;) {
      uint8_t b = bytes[at++];
      int delta = int8_t(b) >> 4;
      if (delta == kEscapeDelta) {
        if (limit - at < 2) FailFormat(LoadDetail::PackedLineBeyond);
        delta = int16_t(uint16_t(bytes[at] << 8 | bytes[at + 1]));
        at += 2;
      }
      line += delta;
      if (line > 0 && line <= 0xFFFF && db_.modules.AddLine(uint16_t(line), uint32_t(address)) != 0)
        FailFull(LoadDetail::NoRoomLines);
      address += 4 * ((b & 15) + 1u);
    }
  }
  db_.modules.CloseModule();
}

}  // namespace melotax::ecoff
