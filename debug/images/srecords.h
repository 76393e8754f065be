// Motorola S-records as memory-image files hold them: the reader of S0 to S9
// records, the S3 and S7 records the writer produces, and the test that tells
// an S-record file from a plain image by its first lines. No target or file
// access of its own: the caller supplies both.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace melotax {

// The bytes of a file in pieces.
class ImageInput {
 public:
  // Up to count bytes into buffer: the number read, 0 at the end, -1 on a failure.
  virtual std::int32_t Read(std::uint8_t* buffer, std::uint32_t count) = 0;

 protected:
  ~ImageInput() = default;
};

// Where the data of the records goes.
class SRecordTarget {
 public:
  // Writes the data of one record; false ends the reading (a memory error).
  virtual bool Write(std::uint32_t address, const std::uint8_t* data, std::uint16_t length) = 0;
  // Called as each record starts with the file position reached; true stops
  // the reading (cancelled).
  virtual bool Progress(std::uint32_t position) = 0;

 protected:
  ~SRecordTarget() = default;
};

enum class SRecordEnd {
  EndRecord,  // an S7, S8 or S9 record ended the file's data
  Cancelled,
  BadRecord,    // a bad type, hex digit, count or checksum
  FileEnded,    // the file ended before an end record
  WriteFailed,  // the target refused a record's data
};

struct SRecordResult {
  SRecordEnd end = SRecordEnd::EndRecord;
  // The first address written (the offset when nothing was) and the last one:
  // the first data record's start and the last data record's end, offset added.
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// Reads S-records and writes their data at record address + offset. A
// record goes to the target only when it is whole and its checksum is right.
// Records need not be contiguous or ordered; S0 and S5 are skipped.
SRecordResult ReadSRecords(ImageInput& input, SRecordTarget& target, std::uint32_t offset);

// The head of a file (its first bytes) holds S-records when each of its
// first four lines begins with 'S' or 's'.
bool LooksLikeSRecords(std::span<const std::uint8_t> head);

// Data bytes of one S3 record at most.
inline constexpr std::size_t kS3DataBytes = 32;
// One S3 record of the data (at most kS3DataBytes) at address, with CR LF.
std::string S3Record(std::uint32_t address, std::span<const std::uint8_t> data);
// The end record (start address 0).
inline constexpr std::string_view kS7EndRecord = "S70500000000FA\r\n";

}  // namespace melotax
