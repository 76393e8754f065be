// The field editor's command side: name matching, assignments over tables of
// every kind, the 64-bit and masked value readers and the masked text form.
#include "debug/fields/field_editor.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debug/fields/masked_value.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"

namespace melotax {
namespace {

// Parses `text` as the command line would hold it.
class CommandText {
 public:
  // The copy gives ParseCursor a writable, null-terminated line to walk; clearing ErrorFlag makes
  // later checks see this parse alone.
  explicit CommandText(const std::string& text) : buffer_(text.begin(), text.end()) {
    buffer_.push_back('\0');
    ParseCursor = buffer_.data();
    ErrorFlag = 0;
  }
  // Message 1 reported outside the task leaves a deferred error box.
  ~CommandText() {
    ErrorFlag = 0;
    KeyEvent.deferredError = 0;
  }
  // Reads the global ParseCursor, not this object's own buffer, so it shows what the parser left
  // of whichever text was set up last.
  std::string rest() const { return ParseCursor; }

 private:
  // ParseCursor points into this storage, so the object has to live through every parse and every
  // rest() call.
  std::vector<char> buffer_;
};

// A result of 0 means the name matched and 1 that it did not. `rest` is the text left at
// ParseCursor, which on a mismatch is the whole input.
struct MatchCase {
  const char* name;
  const char* text;
  int result;
  const char* rest;
};

class MatchName : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchName, MatchesWholeNamesBeforeADelimiter) {
  const MatchCase& c = GetParam();
  CommandText text(c.text);
  EXPECT_EQ(MatchFieldName(c.name), c.result);
  EXPECT_EQ(text.rest(), c.rest);
}

// A match stops on the delimiter, so "M=1" leaves "=1", and a comma before the name is skipped.
// "P:" is special: its colon is consumed, while "M:1" is no match at all. A double-byte character
// right after the name does not count as a delimiter.
INSTANTIATE_TEST_SUITE_P(Cases, MatchName,
                         ::testing::Values(MatchCase{"M", "M=1", 0, "=1"}, MatchCase{"M", "MX=1", 1, "MX=1"},
                                           MatchCase{"ENTRYHI", "entryHi 5", 0, " 5"}, MatchCase{"M", ",M,2", 0, ",2"},
                                           MatchCase{"M", "M", 0, ""}, MatchCase{"M", "M\t", 0, "\t"},
                                           MatchCase{"M", "M\x82\xa0", 1, "M\x82\xa0"},
                                           MatchCase{"P", "P:1+2", 0, "1+2"}, MatchCase{"M", "M:1", 1, "M:1"},
                                           MatchCase{"", "", 1, ""}, MatchCase{"LONGNAME", "LONG", 1, "LONG"}));

// A table like the TLB entry's: four named values without group ends.
struct FourWords {
  // Four different starting values, so a word that an assignment should leave alone can be told
  // from one that was overwritten.
  std::uint32_t word[4] = {0xA, 0xB, 0xC, 0xD};
  // The descriptors point into `word` of this same object, so a copied table would still write to
  // the original.
  FieldDescriptor fields[8];
  FourWords() {
    const char* names[] = {"PAGEMASK", "ENTRYHI", "ENTRYLO0", "ENTRYLO1"};
    for (int i = 0; i < 4; ++i) {
      // Each name takes two entries. The even one carries the text and passes the value on, the
      // odd one has no name and owns the storage: ENTRYLO1 is fields[6], and its value goes
      // through fields[7] into word[3].
      fields[2 * i] = {names[i], static_cast<std::uint16_t>(131 + i), nullptr,
                       static_cast<std::uint16_t>(KindNumber(FieldKind::Text) | FieldValueFollows),
                       const_cast<char*>(names[i])};
      fields[2 * i + 1] = {nullptr,  static_cast<std::uint16_t>(121 + i),
                           nullptr,  static_cast<std::uint16_t>(FieldKind::Hex32),
                           &word[i], nullptr,
                           8};
    }
  }
};

// Here 1 is success and 0 failure, the reverse of MatchFieldName. `words` is the state after the
// parse, also for a failing line.
struct AssignCase {
  const char* text;
  int result;
  std::uint32_t words[4];
};

class UngroupedAssignments : public ::testing::TestWithParam<AssignCase> {};

TEST_P(UngroupedAssignments, TakeValuesInOrderAndByName) {
  const AssignCase& c = GetParam();
  FourWords table;
  CommandText text(c.text);
  EXPECT_EQ(ParseFieldAssignments(table.fields), c.result) << c.text;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.word[i], c.words[i]) << c.text << " word " << i;
  // The return value and ErrorFlag must agree: 1 goes with a clear flag, 0 with a raised one.
  EXPECT_EQ(ErrorFlag, c.result == 1 ? 0 : 1);
}

// A named value does not move the place of the unnamed ones: in "ENTRYHI=80400012,1F" the 1F still
// goes to the first word. A fifth value has no field left and fails, but the four before it stay
// stored.
INSTANTIATE_TEST_SUITE_P(Cases, UngroupedAssignments,
                         ::testing::Values(AssignCase{"1,2,3,4", 1, {1, 2, 3, 4}},
                                           // Without group ends the commas only separate values.
                                           AssignCase{",,,1234", 1, {0x1234, 0xB, 0xC, 0xD}},
                                           AssignCase{"", 1, {0xA, 0xB, 0xC, 0xD}},
                                           AssignCase{"EntryLo1=77", 1, {0xA, 0xB, 0xC, 0x77}},
                                           AssignCase{"ENTRYHI 5, ENTRYLO0=6", 1, {0xA, 5, 6, 0xD}},
                                           AssignCase{"ENTRYHI=80400012,1F", 1, {0x1F, 0x80400012, 0xC, 0xD}},
                                           AssignCase{"1,2,3,4,5", 0, {1, 2, 3, 4}},
                                           AssignCase{"1,ZZ", 0, {1, 0xB, 0xC, 0xD}},
                                           AssignCase{"ENTRYHI=", 0, {0xA, 0xB, 0xC, 0xD}},
                                           AssignCase{"ENTRYHIX=1", 0, {0xA, 0xB, 0xC, 0xD}}));

// The callback is a plain function and can only record in globals, so a test that counts calls has
// to reset this first.
int calls = 0;
std::uint32_t lastCallValue = 0;
// Counts calls in every mode, but looks at the command text only in Read mode. There "#" is
// consumed and accepted, the end of the text is accepted, and anything else except "=" fails.
int RecordingCallback(FieldWindow*, std::uint16_t, FieldMode mode, std::uint32_t value) {
  ++calls;
  lastCallValue = value;
  if (mode != FieldMode::Read) return 1;
  // The command parse: the callback reads its own text.
  SkipBlanks();
  if (*ParseCursor == '#') {
    ++ParseCursor;
    return 1;
  }
  // The "=" is left at the cursor, because the field that receives the value still has to parse
  // it.
  if (*ParseCursor == '=') return FieldPassValue;
  return *ParseCursor == '\0' ? 1 : FieldFailed;
}

// Two groups: flags, a choice and a word, then numbers of each reader.
struct GroupedTable {
  // Starts with the SLOW bit set, so that "!SLOW" has something to clear.
  std::uint8_t flags = 0x01;
  std::uint16_t choice = 0;
  std::uint32_t word = 5;
  // Starts at 5, so the 9 typed after COUNT shows as a change here, apart from `word`.
  std::uint32_t wordValue = 5;
  std::uint32_t hex = 0;
  std::uint32_t dec = 0;
  std::uint32_t masked = 0, mask = 0;
  std::uint32_t low = 0, high = 0;
  double real = 0;
  std::uint32_t after = 0;
  std::vector<FieldDescriptor> fields;
  // The entries hold addresses of this object's members, so the table must be used in place and
  // not copied.
  GroupedTable() {
    auto type = [](FieldKind kind, std::uint16_t bits = 0) {
      return static_cast<std::uint16_t>(KindNumber(kind) | bits);
    };
    // The two flags share one byte under the masks 0x10 and 0x01, and the two radio entries share
    // `choice` with the values 0 and 1. FieldEndsGroup on controls 6 and 14 splits the table into
    // the two groups that a comma steps between.
    fields = {
        {"CACHE", 1, nullptr, type(FieldKind::Flags8), &flags, nullptr, 0x10},
        {"SLOW", 2, nullptr, type(FieldKind::Flags8), &flags, nullptr, 0x01},
        {"MODE0", 3, nullptr, type(FieldKind::Radio16), &choice, nullptr, 0},
        {"MODE1", 4, nullptr, type(FieldKind::Radio16), &choice, nullptr, 1},
        {"COUNT", 5, nullptr, type(FieldKind::Word32, FieldValueFollows), &word, nullptr, 0},
        {nullptr, 6, nullptr, type(FieldKind::Dec32, FieldEndsGroup), &wordValue},
        {nullptr, 7, nullptr, type(FieldKind::Hex32), &hex, nullptr, 8},
        {nullptr, 8, nullptr, type(FieldKind::Dec32), &dec},
        {"DATA", 9, nullptr, type(FieldKind::Masked32), &masked, nullptr, 0, &mask},
        {"WIDE", 11, nullptr, type(FieldKind::Hex64), &low, nullptr, 0, &high},
        {"REAL", 12, nullptr, type(FieldKind::Double), &real},
        {"CALL", 13, nullptr, type(FieldKind::Callback), nullptr, RecordingCallback, 42},
        {nullptr, 14, nullptr, type(FieldKind::Hex32, FieldSetsPrevious | FieldEndsGroup), &after, nullptr, 8},
    };
  }
};

TEST(GroupedAssignments, CommasMoveToTheNextGroupAndNamesSetTheirKinds) {
  GroupedTable t;
  CommandText text("!SLOW CACHE MODE1 COUNT=9, 1F 10");
  ASSERT_EQ(ParseFieldAssignments(t.fields), 1);
  // "!SLOW" takes the starting 0x01 to 0, then CACHE sets 0x10.
  EXPECT_EQ(t.flags, 0x10);
  EXPECT_EQ(t.choice, 1);
  EXPECT_EQ(t.wordValue, 9u);  // the value after COUNT goes to the field after it
  EXPECT_EQ(t.hex, 0x1Fu);
  EXPECT_EQ(t.dec, 10u);  // positional values in the second group, separated by blanks
}

TEST(GroupedAssignments, NegatedWordStoresItsConstant) {
  GroupedTable t;
  CommandText text("!COUNT MODE0");
  ASSERT_EQ(ParseFieldAssignments(t.fields), 1);
  // The word started at 5, so the 0 shows that "!COUNT" stored something without any value typed
  // after it.
  EXPECT_EQ(t.word, 0u);
  EXPECT_EQ(t.choice, 0);
}

TEST(GroupedAssignments, ValueReadersFollowTheKind) {
  GroupedTable t;
  // The leading comma skips the first group, so these names are looked up in the second.
  CommandText text(", DATA=12X4 WIDE=123456789ABCDEF0 REAL=-1.5e2 P:3+4");
  ASSERT_EQ(ParseFieldAssignments(t.fields), 1);
  // Each digit fills one nibble. The X puts 0 in both value and mask, giving 1204 with mask
  // FFFFFF0F; the unused upper nibbles stay fully compared.
  EXPECT_EQ(t.masked, 0x1204u);
  EXPECT_EQ(t.mask, 0xFFFFFF0Fu);
  EXPECT_EQ(t.high, 0x12345678u);
  EXPECT_EQ(t.low, 0x9ABCDEF0u);
  EXPECT_EQ(t.real, -150.0);
  // The named values before it use up no position, so 3+4 lands in the group's first field.
  EXPECT_EQ(t.hex, 7u);  // "P:" takes a full expression
}

TEST(GroupedAssignments, CallbacksParseTheirOwnTextAndMayPassTheValueOn) {
  GroupedTable t;
  calls = 0;
  {
    CommandText text(",CALL #");
    ASSERT_EQ(ParseFieldAssignments(t.fields), 1);
    EXPECT_EQ(calls, 1);
    // The 42 is the number in the callback's own table entry, handed over as its value.
    EXPECT_EQ(lastCallValue, 42u);
  }
  {
    // The value after the callback's name goes to the next field, which then
    // sets the field before it (the callback) as well.
    CommandText text(",CALL=77");
    ASSERT_EQ(ParseFieldAssignments(t.fields), 1);
    EXPECT_EQ(t.after, 0x77u);
    // The count runs on from the block above: 1 so far, one call that reads "=77", and one when
    // `after` sets the field before it.
    EXPECT_EQ(calls, 3);
  }
  {
    // "?" fits none of the callback's cases, and its FieldFailed makes the whole parse fail.
    CommandText text(",CALL ?");
    EXPECT_EQ(ParseFieldAssignments(t.fields), 0);
    EXPECT_EQ(ErrorFlag, 1);
  }
}

TEST(GroupedAssignments, BadValuesKeepWhatWasAssignedAndFail) {
  GroupedTable t;
  CommandText text("CACHE, 1F, 12G");
  EXPECT_EQ(ParseFieldAssignments(t.fields), 0);
  // CACHE added 0x10 to the starting 0x01, and the later error does not undo it.
  EXPECT_EQ(t.flags, 0x11);
  EXPECT_EQ(t.hex, 0x1Fu);
  // 12G is refused as a whole; the 12 before the bad digit is not stored.
  EXPECT_EQ(t.dec, 0u);
}

int emptyCalls = 0;
// Refuses every time, so its answer differs from the 1 that an empty line gives on a table without
// such a callback.
int RefusingCallback(FieldWindow*, std::uint16_t, FieldMode, std::uint32_t) {
  ++emptyCalls;
  return FieldFailed;
}

TEST(EmptyCommand, ReturnsWhatTheCallbackOfControlTenSays) {
  const FieldDescriptor withCallback[] = {{nullptr, kFieldOnEmptyOrOk, nullptr,
                                           static_cast<std::uint16_t>(FieldKind::Callback), nullptr, RefusingCallback}};
  emptyCalls = 0;
  // Blanks alone count as an empty command.
  CommandText text("  ");
  EXPECT_EQ(ParseFieldAssignments(withCallback), 0);
  EXPECT_EQ(emptyCalls, 1);
}

TEST(Hex64, TakesUpToSixteenDigitsFromTheRight) {
  struct Case {
    const char* text;
    std::uint16_t error;
    std::uint32_t high, low;
    const char* rest;
  };
  // Here 0 is success. Seventeen digits are an error rather than a cut-off number, and a blank
  // ends the value, so "1 2" gives 1.
  for (const Case& c : {Case{"123456789ABCDEF0", 0, 0x12345678, 0x9ABCDEF0, ""}, Case{" ab,1", 0, 0, 0xAB, ",1"},
                        Case{"1 2", 0, 0, 1, " 2"}, Case{"12345678901234567", 1, 0, 0, "12345678901234567"},
                        Case{"12G", 1, 0, 0, "12G"}, Case{"", 1, 0, 0, ""}}) {
    CommandText text(c.text);
    std::uint32_t high = 0, low = 0;
    EXPECT_EQ(ParseHex64(&high, low), c.error) << c.text;
    if (c.error == 0) {
      EXPECT_EQ(high, c.high) << c.text;
      EXPECT_EQ(low, c.low) << c.text;
      EXPECT_EQ(text.rest(), c.rest) << c.text;
    }
  }
  CommandText text("10+2");
  std::uint32_t low = 0;
  EXPECT_EQ(ParseHex64(nullptr, low), 0);
  EXPECT_EQ(low, 0x12u);  // without a high word: an argument in the current radix
}

TEST(MaskedValue, DigitsAndDontCares) {
  struct Case {
    const char* text;
    std::uint32_t value, mask;
    const char* rest;
  };
  // A set mask bit means the bit counts. After "@" each character is one bit: 1X01 gives 1001, or
  // 9, with bit 2 cleared in the mask.
  for (const Case& c :
       {Case{"12X4", 0x1204, 0xFFFFFF0F, ""}, Case{"x,5", 0, 0xFFFFFFF0, ",5"}, Case{"@1X01", 9, 0xFFFFFFFB, ""},
        Case{"FFFFFFFF/N", 0xFFFFFFFF, 0xFFFFFFFF, "/N"}, Case{"AB-1", 0xAB, 0xFFFFFFFF, "-1"}}) {
    CommandText text(c.text);
    std::uint32_t mask = 0;
    EXPECT_EQ(ParseMaskedValue(mask), c.value) << c.text;
    EXPECT_EQ(mask, c.mask) << c.text;
    EXPECT_EQ(ErrorFlag, 0) << c.text;
    EXPECT_EQ(text.rest(), c.rest) << c.text;
  }
  // Failure is read from ErrorFlag here. "@12" fails because 2 is no binary digit, and a lone "@"
  // has no digits.
  for (const char* bad : {"12G", "@12", "", "@"}) {
    CommandText text(bad);
    std::uint32_t mask = 0;
    ParseMaskedValue(mask);
    EXPECT_EQ(ErrorFlag, 1) << bad;
  }
}

TEST(MaskedValue, SixtyFourBitsSplitAfterTheLastEightCharacters) {
  CommandText text("1X2345678=");
  std::uint64_t value = 0, mask = 0;
  ASSERT_EQ(ParseMaskedValue64(value, mask), 0);
  // The last eight characters, X2345678, form the low word 02345678 with mask 0FFFFFFF; the 1
  // before them is the high word.
  EXPECT_EQ(value, 0x0000000102345678ull);
  EXPECT_EQ(mask, 0xFFFFFFFF0FFFFFFFull);
  // Must come before shortText is built, which moves ParseCursor to its own buffer.
  EXPECT_EQ(text.rest(), "=");
  CommandText shortText("X1");
  ASSERT_EQ(ParseMaskedValue64(value, mask), 0);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(mask, 0xFFFFFFFFFFFFFF0Full);
}

TEST(MaskedValue, TextShowsNibblesOrBits) {
  struct Case {
    std::uint32_t value, mask;
    int nibbles;
    const char* text;
  };
  // Nibbles are shown while each is fully compared or fully ignored. A partly masked nibble turns
  // the text to bits: value 0101 with mask 1101 gives 01X1.
  for (const Case& c :
       {Case{0x1234, 0xFF0F, 4, "12X4"}, Case{0x5, 0xD, 1, "@01X1"}, Case{0xDEADBEEF, 0xFFFFFFFF, 8, "DEADBEEF"},
        Case{0, 0, 2, "XX"}, Case{0xA5, 0x3C, 2, "@XX1001XX"}})
    EXPECT_EQ(FormatMaskedValue(c.value, c.mask, c.nibbles), c.text);
}

}  // namespace
}  // namespace melotax
