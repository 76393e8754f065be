// The S-record reader and writer on their own, with GNU objcopy as the oracle
// for both directions.
#include "debug/images/srecords.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace melotax {
namespace {

// The reader tests pass text through TextInput to ReadSRecords and look at what reached
// MemoryTarget, which stores the bytes and can cancel or refuse on request. Separate tests cover
// LooksLikeSRecords, which judges a file by its opening lines, and S3Record, which forms one
// output line. The last fixture exchanges temporary files with objcopy in both directions, and its
// tests are skipped when the tool cannot be run.
class TextInput : public ImageInput {
 public:
  explicit TextInput(std::string text, std::uint32_t piece = 512) : text_(std::move(text)), piece_(piece) {}
  std::int32_t Read(std::uint8_t* buffer, std::uint32_t count) override {
    // The smallest of the request, the piece size and the text left; at the end this is 0, which
    // tells the reader that the input is used up.
    const std::size_t n = std::min<std::size_t>({count, piece_, text_.size() - at_});
    text_.copy(reinterpret_cast<char*>(buffer), n, at_);
    at_ += n;
    return static_cast<std::int32_t>(n);
  }

 private:
  std::string text_;
  std::uint32_t piece_;
  std::size_t at_ = 0;
};

// Target memory as a map of bytes; a write into [refuseFrom, ...) fails.
class MemoryTarget : public SRecordTarget {
 public:
  bool Write(std::uint32_t address, const std::uint8_t* data, std::uint16_t length) override {
    // Refused before anything is stored, so bytes and writes stay as they were.
    if (address >= refuseFrom) return false;
    for (std::uint16_t i = 0; i < length; ++i) bytes[address + i] = data[i];
    ++writes;
    return true;
  }
  bool Progress(std::uint32_t position) override {
    positions.push_back(position);
    // True asks the reader to stop. With cancelAfter 1 the first call lets it go on and the second
    // cancels; a negative value never cancels.
    return cancelAfter >= 0 && static_cast<int>(positions.size()) > cancelAfter;
  }

  std::map<std::uint32_t, std::uint8_t> bytes;
  std::vector<std::uint32_t> positions;
  int writes = 0;
  int cancelAfter = -1;
  std::uint32_t refuseFrom = 0xFFFFFFFF;
};

// An S1 record of 16 bytes 00..0F at 0 (count 13 hex), then S9.
constexpr const char* kSixteenAtZero =
    "S1130000000102030405060708090A0B0C0D0E0F74\r\n"
    "S9030000FC\r\n";

TEST(SRecordReader, LoadsSixteenBytesAtZeroOrAtTheOffset) {
  for (std::uint32_t offset : {0u, 0x8000u}) {
    TextInput input(kSixteenAtZero);
    MemoryTarget target;
    const SRecordResult result = ReadSRecords(input, target, offset);
    EXPECT_EQ(result.end, SRecordEnd::EndRecord);
    EXPECT_EQ(result.first, offset);
    EXPECT_EQ(result.last, offset + 0xF);
    // The size is checked before the bytes because operator[] on a map adds a missing entry as 0,
    // which would pass for the byte expected at i = 0.
    ASSERT_EQ(target.bytes.size(), 16u);
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(target.bytes[offset + i], i);
  }
}

TEST(SRecordReader, SkipsHeadersAndCountsAndTakesUnorderedRecords) {
  TextInput input(
      "S00600004844521B\n"
      "S2080100000A0B0C0DC8\n"
      "S30900000010AABBCCDDD8\n"
      "S5030002FA\n"
      "S70500000000FA\n"
      "S1050000FFFFFC\n");
  MemoryTarget target;
  const SRecordResult result = ReadSRecords(input, target, 0);
  EXPECT_EQ(result.end, SRecordEnd::EndRecord);
  // first and last follow the order in the file, not the address order: the S2 record at 0x10000
  // comes first and the S3 record at 0x10 last, so first is the larger. The last end is 0x10 + 4 -
  // 1 = 0x13.
  EXPECT_EQ(result.first, 0x10000u);
  EXPECT_EQ(result.last, 0x13u);  // the last data record's end
  EXPECT_EQ(target.bytes.size(), 8u);
  EXPECT_EQ(target.bytes[0x10003], 0x0D);
  EXPECT_EQ(target.bytes[0x10], 0xAA);
  EXPECT_EQ(target.bytes.count(0), 0u);  // nothing after the end record
}

struct BrokenCase {
  // Used as the test's name by the generator below, so it must be unique and hold only characters
  // allowed in an identifier.
  const char* name;
  std::string text;
  SRecordEnd end;
};

class BrokenRecords : public ::testing::TestWithParam<BrokenCase> {};

// The good record before the broken one is written; the broken one is not.
TEST_P(BrokenRecords, StopWithoutWritingTheBrokenRecord) {
  const BrokenCase& c = GetParam();
  // The leading record is valid: 05 + 00 + 00 + AA + 11 = C0, whose complement is 3F. It accounts
  // for the one write and the two bytes expected below.
  TextInput input("S1050000AA113F\r\n" + c.text);
  MemoryTarget target;
  EXPECT_EQ(ReadSRecords(input, target, 0).end, c.end);
  EXPECT_EQ(target.writes, 1);
  EXPECT_EQ(target.bytes.size(), 2u);
}

// A count of 2 covers the address alone and leaves no room for the checksum, and a count of 9 runs
// into the line end after five bytes. Text that stops after four of its five counted bytes is
// FileEnded, not BadRecord; so is a good record followed by no end record.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenRecords,
                         ::testing::Values(BrokenCase{"LetterType", "SX050010AA1130\r\n", SRecordEnd::BadRecord},
                                           BrokenCase{"S4", "S4050010AA1130\r\n", SRecordEnd::BadRecord},
                                           BrokenCase{"S6", "S6050010AA1130\r\n", SRecordEnd::BadRecord},
                                           BrokenCase{"BadDigit", "S1050010AG1130\r\n", SRecordEnd::BadRecord},
                                           BrokenCase{"CountTooSmall", "S1020010ED\r\n", SRecordEnd::BadRecord},
                                           BrokenCase{"CountPastTheLine", "S1090010AA1130\r\nS9030000FC\r\n",
                                                      SRecordEnd::BadRecord},
                                           BrokenCase{"Checksum", "S1050010AA1131\r\n", SRecordEnd::BadRecord},
                                           BrokenCase{"EndsInsideARecord", "S1050010AA11", SRecordEnd::FileEnded},
                                           BrokenCase{"EndsInsideTheType", "S", SRecordEnd::FileEnded},
                                           BrokenCase{"NoEndRecord", "\r\n", SRecordEnd::FileEnded}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SRecordReader, StopsWhenCancelledOrWhenTheTargetRefuses) {
  {
    TextInput input(std::string(kSixteenAtZero) + kSixteenAtZero);
    MemoryTarget target;
    // The first record is 42 characters plus CR and LF, so the next S is at offset 44. Positions
    // are taken just after each S, hence 1 and 45, and the second call cancels.
    target.cancelAfter = 1;
    EXPECT_EQ(ReadSRecords(input, target, 0).end, SRecordEnd::Cancelled);
    EXPECT_EQ(target.writes, 1);                                       // what was written before the cancel stays
    EXPECT_EQ(target.positions, (std::vector<std::uint32_t>{1, 45}));  // file positions
  }
  {
    TextInput input(kSixteenAtZero);
    MemoryTarget target;
    // Every address is at or above 0, so the first write already fails.
    target.refuseFrom = 0;
    EXPECT_EQ(ReadSRecords(input, target, 0).end, SRecordEnd::WriteFailed);
  }
}

TEST(SRecordReader, ReadsAcrossPiecesOfAnySize) {
  // Pieces of 1 and 7 split the two digits of a byte between reads; 512 delivers the whole text at
  // once.
  for (std::uint32_t piece : {1u, 7u, 512u}) {
    TextInput input(std::string(kSixteenAtZero), piece);
    MemoryTarget target;
    EXPECT_EQ(ReadSRecords(input, target, 0).end, SRecordEnd::EndRecord) << piece;
    EXPECT_EQ(target.bytes.size(), 16u) << piece;
  }
}

struct SniffCase {
  const char* name;
  std::string head;
  bool records;
};

class Sniffing : public ::testing::TestWithParam<SniffCase> {};

TEST_P(Sniffing, LooksAtTheFirstFourLines) {
  const std::string& h = GetParam().head;
  EXPECT_EQ(LooksLikeSRecords({reinterpret_cast<const std::uint8_t*>(h.data()), h.size()}), GetParam().records);
}

// Four lines are needed once blank ones are dropped, and the fourth needs no line end. The tab
// case has only three lines by line feeds, so it passes because the tab ends one too.
INSTANTIATE_TEST_SUITE_P(Cases, Sniffing,
                         ::testing::Values(SniffCase{"FourRecords", "S0\r\nS1\r\nS1\r\nS9\r\n", true},
                                           SniffCase{"LowerCaseAndBareLineFeeds", "s0\ns1\ns1\ns9", true},
                                           SniffCase{"BlankLinesSkipped", "S0\r\n\r\nS1\nS1\r\r\nS9\n", true},
                                           SniffCase{"OtherFirstLine", ":10000000\r\nS1\r\nS1\r\nS9\r\n", false},
                                           SniffCase{"ThreeLines", "S0\r\nS1\r\nS9\r\n", false},
                                           SniffCase{"FourthLineOther", "S0\r\nS1\r\nS1\r\nX9\r\n", false},
                                           SniffCase{"TabEndsALine", "S0\tS1\nS1\nS9", true},
                                           SniffCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SRecordWriter, WritesS3RecordsWithTheirTrueCount) {
  const std::vector<std::uint8_t> sixteen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The count 15 hex is 21 bytes: 4 of address, 16 of data and the checksum. The sum 15 + 78 = 8D
  // has the complement 72.
  EXPECT_EQ(S3Record(0, sixteen), "S31500000000000102030405060708090A0B0C0D0E0F72\r\n");
  const std::vector<std::uint8_t> one = {0xAB};
  // Here the sum is 161 hex; only its low byte 61 counts, which gives 9E.
  EXPECT_EQ(S3Record(0x80001020, one), "S30680001020AB9E\r\n");
}

// GNU objcopy, when installed, reads what the writer writes and writes what
// the reader reads.
class ObjcopyOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("mips-linux-gnu-objcopy --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no objcopy";
    // The process number keeps test processes running at the same time out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() / ("melotax-srec-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // TearDown runs after a skipped SetUp too, when dir_ is still empty; the error_code form
    // reports trouble without throwing.
    std::filesystem::remove_all(dir_, ignored);
  }
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Spill(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // objcopy opens it.
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Objcopy(const std::string& options, const std::string& input) {
    Spill(dir_ / "in", input);
    const std::string command =
        "mips-linux-gnu-objcopy " + options + " '" + (dir_ / "in").string() + "' '" + (dir_ / "out").string() + "'";
    // A failed run is reported with its command but does not stop the test here; the comparison in
    // the caller still follows.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Slurp(dir_ / "out");
  }
  std::filesystem::path dir_;
};

std::string RandomBytes(std::size_t n, unsigned seed) {
  // mt19937 gives the same sequence for the same seed everywhere, so a failing case can be
  // repeated.
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST_F(ObjcopyOracle, ReadsWhatObjcopyWritesInEveryAddressSize) {
  struct Case {
    std::uint32_t address;
    std::size_t length;
    const char* extra;
  };
  // The first three addresses need 16, 24 and 32 bits, which makes objcopy choose S1, S2 and S3
  // records. The others try short records and S3 for an address that would fit S1.
  for (const Case& c : {Case{0x1000, 333, ""}, Case{0x123456, 100, ""}, Case{0x80010000, 1025, ""},
                        Case{0x40, 77, "--srec-len=7"}, Case{0x20, 64, "--srec-forceS3"}}) {
    const std::string bytes = RandomBytes(c.length, c.address);
    char options[160];
    std::snprintf(options, sizeof options, "-I binary -O srec --change-addresses=0x%x %s", c.address, c.extra);
    TextInput input(Objcopy(options, bytes));
    MemoryTarget target;
    const SRecordResult result = ReadSRecords(input, target, 0);
    EXPECT_EQ(result.end, SRecordEnd::EndRecord) << options;
    EXPECT_EQ(result.first, c.address) << options;
    // last is inclusive: 333 bytes at 0x1000 end at 0x114C.
    EXPECT_EQ(result.last, c.address + c.length - 1) << options;
    ASSERT_EQ(target.bytes.size(), c.length) << options;
    for (std::size_t i = 0; i < c.length; ++i)
      ASSERT_EQ(target.bytes[c.address + static_cast<std::uint32_t>(i)], static_cast<std::uint8_t>(bytes[i])) << i;
  }
}

TEST_F(ObjcopyOracle, ObjcopyReadsWhatTheWriterWrites) {
  for (std::size_t length : {1u, 31u, 32u, 33u, 1000u}) {
    const std::string bytes = RandomBytes(length, static_cast<unsigned>(length));
    std::string records;
    for (std::size_t at = 0; at < length; at += kS3DataBytes) {
      // The last record takes what is left, so it may be shorter than kS3DataBytes.
      const std::size_t n = std::min(kS3DataBytes, length - at);
      records += S3Record(0x80000000u + static_cast<std::uint32_t>(at),
                          {reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, n});
    }
    records += kS7EndRecord;
    // Binary output begins at the lowest address loaded, so the base 0x80000000 adds no padding
    // and the bytes compare directly.
    EXPECT_EQ(Objcopy("-I srec -O binary", records), bytes) << length;
  }
}

}  // namespace
}  // namespace melotax
