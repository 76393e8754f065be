/*
 * Turns S-record text into writes to a target, and data back into S-record text. ReadSRecords
 * takes its characters from a CharReader, which buffers the input, and gives each record a fresh
 * RecordReader so that the checksum sum starts at 0. A record's data waits in a local buffer until
 * the checksum has matched, and only then goes to the target. S3Record keeps the same kind of
 * running sum through PutHexByte.
 */
#include "debug/images/srecords.h"

#include <array>

namespace melotax {

namespace {

constexpr std::size_t kReadPiece = 512;

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The file's characters one at a time, read in pieces.
class CharReader {
 public:
  explicit CharReader(ImageInput& input) : input_(input) {}

  // The next character, -1 at the end of the file (or after a read failure).
  int Next() {
    // At the end or after a failed read next_ stays equal to filled_, so a further call asks the
    // input again.
    if (next_ == filled_) {
      const std::int32_t n = input_.Read(buffer_.data(), kReadPiece);
      if (n <= 0) return -1;
      filled_ = static_cast<std::size_t>(n);
      next_ = 0;
    }
    // Counts the characters handed out, not those buffered, so progress follows the parsing and
    // not the 512-byte reads.
    ++position_;
    return buffer_[next_++];
  }
  std::uint32_t position() const { return position_; }

 private:
  ImageInput& input_;
  std::array<std::uint8_t, kReadPiece> buffer_{};
  std::size_t filled_ = 0;
  std::size_t next_ = 0;
  std::uint32_t position_ = 0;
};

// Reads one record's hex bytes, summing them for the checksum.
class RecordReader {
 public:
  explicit RecordReader(CharReader& chars) : chars_(chars) {}

  // false with `failure` set when the file ended or a character was no hex digit.
  bool Byte(std::uint8_t& value) {
    int digits[2];
    for (int& digit : digits) {
      const int c = chars_.Next();
      if (c < 0) {
        failure = SRecordEnd::FileEnded;
        return false;
      }
      digit = HexValue(c);
      if (digit < 0) {
        failure = SRecordEnd::BadRecord;
        return false;
      }
    }
    // High digit first: '2' then '5' gives 0x25. The checksum byte passes through here too, so it
    // is part of sum.
    value = static_cast<std::uint8_t>(digits[0] << 4 | digits[1]);
    sum = static_cast<std::uint8_t>(sum + value);
    return true;
  }

  std::uint8_t sum = 0;
  SRecordEnd failure = SRecordEnd::BadRecord;

 private:
  CharReader& chars_;
};

// Address bytes by record type; 0 for the types that are invalid (S4, S6).
constexpr std::array<int, 10> kAddressBytes = {2, 2, 3, 4, 0, 2, 0, 4, 3, 2};

bool IsDataType(int type) { return type >= 1 && type <= 3; }
bool IsEndType(int type) { return type >= 7; }

void PutHexByte(std::string& out, std::uint8_t value, std::uint8_t& sum) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[value >> 4];
  out += kDigits[value & 0xF];
  sum = static_cast<std::uint8_t>(sum + value);
}

}  // namespace

SRecordResult ReadSRecords(ImageInput& input, SRecordTarget& target, std::uint32_t offset) {
  CharReader chars(input);
  SRecordResult result{SRecordEnd::EndRecord, offset, offset};
  bool firstData = true;
  std::array<std::uint8_t, 256> data{};
  // Changes only the end code: the addresses of data written before the failure stay in the
  // result.
  auto fail = [&](SRecordEnd end) {
    result.end = end;
    return result;
  };
  for (;;) {
    int c = 0;
    do {
      c = chars.Next();
      if (c < 0) return fail(SRecordEnd::FileEnded);
    } while (c != 'S' && c != 's');
    if (target.Progress(chars.position())) return fail(SRecordEnd::Cancelled);
    const int typeChar = chars.Next();
    if (typeChar < 0) return fail(SRecordEnd::FileEnded);
    if (typeChar < '0' || typeChar > '9') return fail(SRecordEnd::BadRecord);
    const int type = typeChar - '0';
    const int addressBytes = kAddressBytes[static_cast<std::size_t>(type)];
    if (addressBytes == 0) return fail(SRecordEnd::BadRecord);
    RecordReader record(chars);
    std::uint8_t count = 0;
    if (!record.Byte(count)) return fail(record.failure);
    // The count covers address, data and checksum: an S1 record with count 0x13 (19) holds 19 - 3
    // = 16 data bytes. A count too small for address and checksum comes out negative. The largest
    // length, 255 - 3 = 252, fits the buffer.
    const int length = count - (addressBytes + 1);
    if (length < 0) return fail(SRecordEnd::BadRecord);
    std::uint32_t address = 0;
    for (int i = 0; i < addressBytes; ++i) {
      std::uint8_t byte = 0;
      if (!record.Byte(byte)) return fail(record.failure);
      address = address << 8 | byte;
    }
    for (int i = 0; i < length; ++i)
      if (!record.Byte(data[static_cast<std::size_t>(i)])) return fail(record.failure);
    std::uint8_t checksum = 0;
    if (!record.Byte(checksum)) return fail(record.failure);
    // The checksum complements the low byte of the sum before it, so the total must be 0xFF: 06 00
    // 00 10 00 41 sums to 0x57, and its checksum A8 completes 0xFF.
    if (record.sum != 0xFF) return fail(SRecordEnd::BadRecord);
    if (IsDataType(type) && length > 0) {
      // Unsigned addition wraps, so an offset can also move data down: 0x80001000 + 0xFFFFF000
      // gives 0x80000000.
      const std::uint32_t at = address + offset;
      if (!target.Write(at, data.data(), static_cast<std::uint16_t>(length))) return fail(SRecordEnd::WriteFailed);
      if (firstData) result.first = at;
      firstData = false;
      result.last = at + static_cast<std::uint32_t>(length) - 1;
    }
    if (IsEndType(type)) return result;
  }
}

bool LooksLikeSRecords(std::span<const std::uint8_t> head) {
  std::size_t i = 0;
  for (int line = 0; line < 4; ++line) {
    // A head that runs out before a fourth line starts gives false; of the fourth line its first
    // byte is enough.
    if (i >= head.size() || (head[i] != 'S' && head[i] != 's')) return false;
    while (i < head.size() && head[i] >= 0x20) ++i;
    // The line ends at its first control character; line ends after it are skipped.
    if (i < head.size()) ++i;
    while (i < head.size() && (head[i] == '\r' || head[i] == '\n')) ++i;
  }
  return true;
}

std::string S3Record(std::uint32_t address, std::span<const std::uint8_t> data) {
  std::string out = "S3";
  std::uint8_t sum = 0;
  // The count byte for 32 data bytes is 4 + 32 + 1 = 37, written as "25".
  PutHexByte(out, static_cast<std::uint8_t>(4 + data.size() + 1), sum);
  for (int shift = 24; shift >= 0; shift -= 8) PutHexByte(out, static_cast<std::uint8_t>(address >> shift), sum);
  for (std::uint8_t byte : data) PutHexByte(out, byte, sum);
  std::uint8_t ignored = 0;
  PutHexByte(out, static_cast<std::uint8_t>(~sum), ignored);
  out += "\r\n";
  return out;
}

}  // namespace melotax
