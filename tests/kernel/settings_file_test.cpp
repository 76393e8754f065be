// The settings file: what a save holds, the round trip, and files that are
// missing, short or damaged.
#include "kernel/services/settings_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/input/history_ring.h"
#include "kernel/input/key_hooks.h"
#include "kernel/input/key_input.h"
#include "kernel/screen/console.h"
#include "tests/kernel/keyboard_test_support.h"

namespace melotax {
namespace {

// The ring and the key strings are globals that a save and a load work on directly, so they are
// emptied around each test. The #define texts go through two hooks, which here read and write
// defines_.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedKeyHooks_ = KeyHooks;
    HistoryRing = {};
    for (std::string& text : FunctionKeyStrings) text.clear();
    KeyHooks.DefineTexts = [this] { return defines_; };
    KeyHooks.RestoreDefineTexts = [this](const std::vector<std::string>& texts) {
      defines_ = texts;
      // Counted so that a test can tell a load that never calls the hook from one that hands over
      // empty texts.
      ++restores_;
    };
  }
  void TearDown() override {
    // The lambdas hold this fixture's address, so the saved hooks must be back before it is
    // destroyed.
    KeyHooks = savedKeyHooks_;
    for (std::string& text : FunctionKeyStrings) text.clear();
    HistoryRing = {};
  }

  static std::string FileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  static void WriteBytes(const char* name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }
  // Lists the history newest first: the recall cursor is set to the head and each recall steps to
  // an older entry.
  static std::vector<std::string> History() {
    std::vector<std::string> entries;
    HistoryRing.recallCursor = HistoryRing.head;
    char out[1024];
    while (RecallHistory("", out, sizeof out, RecallOlder)) {
      entries.emplace_back(out);
      // Tested after the entry is stored, so that the oldest one, at the tail, is still listed.
      if (HistoryRing.recallCursor == HistoryRing.tail) break;
    }
    return entries;
  }

  ScratchDirectory scratch_;
  KeyActionHooks savedKeyHooks_;
  std::vector<std::string> defines_;
  int restores_ = 0;
};

// The ring with its head, tail and flag words takes 1406 bytes. After it come 10 key strings and
// 32 #define texts, each just a NUL when empty: 1406 + 42 = 1448.
TEST_F(SettingsFileTest, AnEmptyStateIsSavedAs1448Bytes) {
  SaveDatFile();
  const std::string bytes = FileBytes(kSettingsFileName);
  ASSERT_EQ(bytes.size(), 1448u);
  EXPECT_EQ(bytes.substr(1406), std::string(42, '\0'));
  EXPECT_FALSE(std::filesystem::exists("VKDVR4300X.DA$"));
}

TEST_F(SettingsFileTest, HistoryKeyStringsAndDefinesSurviveASaveAndALoad) {
  AddHistory("db 100");
  AddHistory("g main");
  FunctionKeyStrings[0] = "t\r";
  FunctionKeyStrings[9] = "PF 'ten'\r";
  defines_ = {"N 10", "M (N*2)"};
  SaveDatFile();

  ClearHistory();
  HistoryRing.bytes.fill('\0');
  for (std::string& text : FunctionKeyStrings) text.clear();
  defines_.clear();
  LoadDatFile();

  EXPECT_EQ(History(), (std::vector<std::string>{"g main", "db 100"}));
  EXPECT_EQ(FunctionKeyStrings[0], "t\r");
  EXPECT_EQ(FunctionKeyStrings[1], "");  // a slot without text comes back empty
  EXPECT_EQ(FunctionKeyStrings[9], "PF 'ten'\r");
  // Two texts were saved, but the load hands over all 32 slots, the unused ones empty.
  ASSERT_EQ(defines_.size(), 32u);
  EXPECT_EQ(defines_[0], "N 10");
  EXPECT_EQ(defines_[1], "M (N*2)");
  EXPECT_EQ(defines_[2], "");
  EXPECT_TRUE(std::filesystem::exists(kMemoFileName));
}

// A save stops at the first empty #define slot, so "B 2" behind it is lost.
TEST_F(SettingsFileTest, DefinesAfterAnEmptySlotAreNotSaved) {
  defines_ = {"A 1", "", "B 2"};
  SaveDatFile();
  defines_.clear();
  LoadDatFile();
  ASSERT_EQ(defines_.size(), 32u);
  EXPECT_EQ(defines_[0], "A 1");
  EXPECT_EQ(defines_[2], "");
}

// The key strings need 10 * 301 = 3010 bytes and the #define texts 32 * 201 = 6432, but the block
// holds 4096. The key strings come first and fit whole, which leaves 1086 bytes for the #define
// texts.
TEST_F(SettingsFileTest, TooManyLongTextsAreCutToFitTheBlock) {
  for (std::string& text : FunctionKeyStrings) text = std::string(300, 'k');
  defines_.assign(32, std::string(200, 'd'));
  SaveDatFile();
  const std::string bytes = FileBytes(kSettingsFileName);
  EXPECT_LE(bytes.size(), 1406u + 4096u);
  for (std::string& text : FunctionKeyStrings) text.clear();
  LoadDatFile();
  EXPECT_EQ(FunctionKeyStrings[0], std::string(300, 'k'));
  EXPECT_EQ(defines_.size(), 32u);
}

TEST_F(SettingsFileTest, NoFileChangesNothing) {
  AddHistory("kept");
  FunctionKeyStrings[3] = "x";
  LoadDatFile();
  EXPECT_EQ(History(), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(FunctionKeyStrings[3], "x");
  EXPECT_EQ(restores_, 0);
}

TEST_F(SettingsFileTest, AFileShorterThan1400BytesIsDeleted) {
  WriteBytes(kSettingsFileName, std::string(1000, 'x'));
  AddHistory("kept");
  LoadDatFile();
  EXPECT_FALSE(std::filesystem::exists(kSettingsFileName));
  EXPECT_EQ(History(), (std::vector<std::string>{"kept"}));
}

struct DamageCase {
  const char* name;
  std::size_t offset;  // where the damage goes; npos: cut the file there instead
  std::string bytes;
  // Any value but npos cuts the file to that length, and offset and bytes are then ignored. With
  // npos the bytes overwrite the file at offset and its length stays.
  std::size_t cutAt;
  std::vector<std::string> defines;  // the #define texts afterwards
};

class DamagedSettingsTest : public SettingsFileTest, public ::testing::WithParamInterface<DamageCase> {};

// The file holds the history "db 100", the key string "t\r" and the #define
// texts "A 1" and "B 2"; before the read the slots hold "X 9", "Y 8", "Z 7".
TEST_P(DamagedSettingsTest, LeavesNoHistoryOrKeyStringsAndKeepsTheDefinesReadBeforeTheDamage) {
  AddHistory("db 100");
  FunctionKeyStrings[0] = "t\r";
  defines_ = {"A 1", "B 2"};
  SaveDatFile();
  std::string bytes = FileBytes(kSettingsFileName);
  const DamageCase& damage = GetParam();
  if (damage.cutAt != std::string::npos)
    bytes.resize(damage.cutAt);
  else
    bytes.replace(damage.offset, damage.bytes.size(), damage.bytes);
  WriteBytes(kSettingsFileName, bytes);

  FunctionKeyStrings[0] = "before";
  defines_ = {"X 9", "Y 8", "Z 7"};
  char captured[kCaptureLimit + 1];
  BeginCaptureOutput(captured);
  LoadDatFile();
  EndCaptureOutput();

  EXPECT_EQ(HistoryRing.nonEmpty, 0);
  EXPECT_EQ(FunctionKeyStrings[0], "");
  // Empty slots are dropped, so that the 32 slots of a full load compare equal to a short list.
  std::vector<std::string> defines;
  for (const std::string& text : defines_)
    if (!text.empty()) defines.push_back(text);
  EXPECT_EQ(defines, damage.defines);
  EXPECT_STREQ(captured, "") << "no message";
}

// The string block: "t\r" and nine empty key texts (12 bytes), then "A 1", "B 2".
constexpr std::size_t kBlock = 1406;
// This list and the next must stand above kDamages, which copies them while the globals are
// initialised in order of definition.
const std::vector<std::string> kFromFile = {"A 1", "B 2"};
const std::vector<std::string> kBefore = {"X 9", "Y 8", "Z 7"};
// Head, tail and flag are little-endian words at 0, 2 and 4. "\x78\x05" is 1400, one past the last
// ring offset. A length of 1402 escapes the deletion below 1400 but falls short of 1406. The cut
// at kBlock + 3 keeps "t\r" with its NUL, so the second key text is the one without. The last cut
// ends inside "B 2", when "A 1" has already replaced slot 0.
const DamageCase kDamages[] = {
    {"NoStringBlock", 0, "", kBlock, kBefore},
    {"ShortRing", 0, "", 1402, kBefore},
    {"HeadOutsideTheRing", 0, std::string("\x78\x05", 2), std::string::npos, kFromFile},  // 1400
    {"TailOutsideTheRing", 2, std::string("\xff\xff", 2), std::string::npos, kFromFile},
    {"FlagNotABoolean", 4, std::string("\x07\x00", 2), std::string::npos, kFromFile},
    {"HeadNotAfterAnEntry", 0, std::string("\x03\x00", 2), std::string::npos, kFromFile},
    {"KeyTextWithoutItsNul", 0, "", kBlock + 3, kBefore},
    {"DefineTextWithoutItsNul", 0, "", kBlock + 12 + 4 + 2, {"A 1", "Y 8", "Z 7"}},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedSettingsTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// The first file is 500 bytes longer than the second, so any remainder of it would show in the
// size.
TEST_F(SettingsFileTest, ASaveReplacesThePreviousFileWhole) {
  AddHistory("one");
  FunctionKeyStrings[0] = std::string(500, 'a');
  SaveDatFile();
  FunctionKeyStrings[0].clear();
  SaveDatFile();
  EXPECT_EQ(FileBytes(kSettingsFileName).size(), 1448u);
}

TEST_F(SettingsFileTest, MemoFileIsCreatedOrTheMemoWorksWithoutOne) {
  MemoUnavailable = 0;
  LoadDatFile();
  EXPECT_TRUE(std::filesystem::is_regular_file(kMemoFileName));
  EXPECT_EQ(IsMemoReadOnly(), 0);

  std::filesystem::remove(kMemoFileName);
  std::filesystem::create_directory(kMemoFileName);  // neither opened nor created
  LoadDatFile();
  EXPECT_EQ(IsMemoReadOnly(), 1);
  std::filesystem::remove(kMemoFileName);
  LoadDatFile();
  EXPECT_EQ(IsMemoReadOnly(), 1) << "nothing clears it";
  // The fixture does not reset this global, so the test clears it for those that follow.
  MemoUnavailable = 0;
}

}  // namespace
}  // namespace melotax
