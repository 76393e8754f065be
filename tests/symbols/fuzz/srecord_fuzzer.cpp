// The S-record reader under libFuzzer: any bytes as a file, read with and
// without an offset; it must not fail and never hands the target an empty or
// oversized record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "debug/images/srecords.h"

namespace {

class BytesInput : public melotax::ImageInput {
 public:
  BytesInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::int32_t Read(std::uint8_t* buffer, std::uint32_t count) override {
    const std::size_t n = count < size_ - at_ ? count : size_ - at_;
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return static_cast<std::int32_t>(n);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

class CountingTarget : public melotax::SRecordTarget {
 public:
  bool Write(std::uint32_t, const std::uint8_t* data, std::uint16_t length) override {
    if (length == 0 || length > 255) std::abort();
    std::uint8_t sum = 0;
    for (std::uint16_t i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
    checksum += sum;
    return (length & 0x3F) != 0x3F;  // now and then a refused write
  }
  bool Progress(std::uint32_t position) override { return position > (1u << 20); }
  unsigned checksum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::uint32_t offset : {0u, 0x80000000u}) {
    BytesInput input(data, size);
    CountingTarget target;
    melotax::ReadSRecords(input, target, offset);
  }
  melotax::LooksLikeSRecords({data, size});
  return 0;
}
