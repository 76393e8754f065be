/*
 * Reads a file into memory, hands out checked views of its bytes and copies sections to the target
 * in pieces. WriteToTarget counts each piece through LoadProgress::Advance, which passes the
 * percentage to the sink and remembers a cancel for good. On a cancel WriteToTarget just returns,
 * so its caller learns of it from the progress.
 */
#include "symbols/readers/object_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "symbols/readers/load_result.h"

namespace melotax {

int LoadProgress::Percent(int32_t done, int32_t total) {
  if (total <= 0) return 100;
  if (total < 100) return int(int64_t(done) * 100 / total);
  // Dividing total first avoids overflow in done * 100 but can pass 100: 150 of 199 gives 150 / 1
  // = 150, which Advance caps.
  return int(done / (total / 100));
}

bool LoadProgress::Advance(uint32_t count) {
  if (cancelled_) return false;
  done_ = int32_t(uint32_t(done_) + count);
  // Beyond the file's size the percentage stays where it was.
  if (total_ < 100 || total_ > done_) {
    int percent = Percent(done_, total_);
    if (sink_ && sink_->ShowPercent(percent > 100 ? 100 : percent)) cancelled_ = true;
  }
  return !cancelled_;
}

void WriteToTarget(LoadTarget& target, LoadProgress& progress, std::span<const uint8_t> bytes, uint32_t address,
                   uint32_t pieceBytes) {
  // pieceBytes must not be 0, or done would never move.
  for (size_t done = 0; done < bytes.size(); done += pieceBytes) {
    uint32_t piece = uint32_t(std::min<size_t>(bytes.size() - done, pieceBytes));
    if (!progress.Advance(piece)) return;
    if (!target.WriteBlock(address + uint32_t(done), bytes.data() + done, piece)) {
      char text[16];
      std::snprintf(text, sizeof text, "%08X", unsigned(address + done));
      FailFormat(LoadDetail::TargetRefusedWrite, {std::string(text)});
    }
  }
}

std::optional<std::vector<uint8_t>> ObjectFile::ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end is not an error; an empty file gives an empty vector.
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::span<const uint8_t> ObjectFile::View(uint64_t offset, uint64_t size, const LoadDetailArg& what) const {
  if (!Contains(offset, size))
    FailFormat(LoadDetail::OutsideFile, {what, std::to_string(offset), std::to_string(size), std::to_string(Size())});
  // The span points into bytes_, so it must not outlive this object.
  return {bytes_.data() + offset, size_t(size)};
}

uint16_t ObjectFile::U16(const uint8_t* p) const { return ReadU16(p, little_); }
uint32_t ObjectFile::U32(const uint8_t* p) const { return ReadU32(p, little_); }

}  // namespace melotax
