/*
 * Checks how command arguments are cut out of a text and turned into numbers, size letters,
 * keywords and floating-point values, along with string, address and redirection helpers. The
 * argument readers work through globals: a test puts text under ParseCursor, calls a reader, then
 * looks at the returned value, ErrorFlag and what the cursor has left. Once ErrorFlag is set the
 * readers do nothing, so it must be cleared before a fresh text. The fixture resets this state for
 * each test, and some tests swap the number evaluator to see the exact argument text.
 */
#include "kernel/macro/arguments.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/macro/number_reader.h"
#include "kernel/services/error_report.h"

namespace melotax {
namespace {

// Holds a writable command text and points the parse cursor at it.
class ArgumentTest : public ::testing::Test {
 protected:
  // The readers keep their state in globals that outlive a test, so each test starts from known
  // values. Arguments are still read as numbers with a null evaluator, as the range cases show.
  void SetUp() override {
    ErrorFlag = ErrNone;
    Radix = 16;
    SizeSuffix = 'B';
    SetNumberEvaluator(nullptr);
  }
  void TearDown() override { SetNumberEvaluator(nullptr); }

  // The copy stays in the fixture's own buffer, so Rest and Offset can refer to it afterwards. The
  // text must be shorter than 256 bytes, so that a zero from the memset remains as its end.
  void Parse(const std::string& text) {
    std::memset(line_, 0, sizeof line_);
    std::memcpy(line_, text.data(), text.size());
    ParseCursor = line_;
  }
  std::string Rest() const { return ParseCursor; }
  long Offset() const { return ParseCursor - line_; }

  char line_[256];
};

// Case texts in test names: control characters and blanks made visible.
std::string Visible(const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "[";
  for (const char* p = text; *p != '\0'; ++p) {
    // As a signed char, a byte such as 0x81 would be negative and index kHex out of range. A tab
    // comes out as \x09.
    const auto c = static_cast<unsigned char>(*p);
    if (c > 0x20 && c < 0x7F) {
      out += *p;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "]";
}

// An evaluator that takes its whole text and remembers it, to see where arguments are cut.
std::vector<std::string> seenTexts;
// Moving end to the terminating null claims the whole text, so brackets and quotes that form no
// number still count as a good argument.
std::uint32_t RecordingEvaluator(const char* text, const char** end) {
  seenTexts.emplace_back(text);
  *end = text + std::strlen(text);
  return static_cast<std::uint32_t>(std::strlen(text));
}

struct ExtentCase {
  const char* text;
  const char* argument;  // what the evaluator is given
  const char* rest;      // where the cursor is left
};
void PrintTo(const ExtentCase& c, std::ostream* os) { *os << Visible(c.text); }

class ArgumentExtentTest : public ArgumentTest, public ::testing::WithParamInterface<ExtentCase> {};

TEST_P(ArgumentExtentTest, CutsOneArgument) {
  const ExtentCase& c = GetParam();
  SetNumberEvaluator(&RecordingEvaluator);
  seenTexts.clear();
  Parse(c.text);
  GetArg();
  EXPECT_EQ(ErrorFlag, ErrNone);
  ASSERT_EQ(seenTexts.size(), 1u);
  EXPECT_EQ(seenTexts[0], c.argument);
  EXPECT_EQ(Rest(), c.rest);
}

// Commas and blanks inside brackets or quotes do not cut, and a bracket inside quotes opens
// nothing. A slash cuts before a lone letter: "100/N" leaves "/N", while "100/NX" and "8/2" stay
// whole.
INSTANTIATE_TEST_SUITE_P(Delimiters, ArgumentExtentTest,
                         ::testing::Values(ExtentCase{"1,2", "1", ",2"}, ExtentCase{"  12 34", "12", " 34"},
                                           ExtentCase{"5;6", "5", ";6"}, ExtentCase{"7\t8", "7", "\t8"},
                                           ExtentCase{"(a,b),c", "(a,b)", ",c"}, ExtentCase{"[x y],z", "[x y]", ",z"},
                                           ExtentCase{"'a,b' x", "'a,b'", " x"}, ExtentCase{"<x,y>,1", "<x,y>", ",1"},
                                           ExtentCase{"<a<b>c>,1", "<a<b>c>", ",1"},
                                           ExtentCase{"f(g(1,2),3) 4", "f(g(1,2),3)", " 4"},
                                           ExtentCase{"100/N", "100", "/N"}, ExtentCase{"100/h,2", "100", "/h,2"},
                                           ExtentCase{"100/NX", "100/NX", ""}, ExtentCase{"8/2", "8/2", ""},
                                           ExtentCase{"'(' 1", "'('", " 1"}, ExtentCase{"'<' 1", "'<'", " 1"},
                                           ExtentCase{"", "", ""}));

TEST_F(ArgumentTest, UnbalancedBracketOrQuoteSetsTheErrorFlag) {
  for (const char* text : {"(1,2", "'abc", "[1", "((1)"}) {
    // Without this reset the flag from the previous text would make the remaining checks pass by
    // themselves.
    ErrorFlag = ErrNone;
    Parse(text);
    EXPECT_EQ(GetArg(), 0u) << text;
    EXPECT_EQ(ErrorFlag, ErrFailed) << text;
  }
}

TEST_F(ArgumentTest, ReadsCommaSeparatedArgumentsToTheEnd) {
  Parse("1,2");
  EXPECT_EQ(GetArg(), 1u);
  EXPECT_EQ(GetNextArg(), 2u);
  EXPECT_EQ(Rest(), "");
  EXPECT_EQ(ErrorFlag, ErrNone);
}

TEST_F(ArgumentTest, AfterAFailedArgumentReadersReturnZeroAndStay) {
  Parse("1,G,3,4");
  EXPECT_EQ(GetArg(), 1u);
  EXPECT_EQ(GetNextArg(), 0u);
  EXPECT_EQ(ErrorFlag, ErrFailed);
  const long stuck = Offset();
  EXPECT_EQ(GetNextArg(), 0u);
  EXPECT_EQ(GetNextLongArg(), 0u);
  EXPECT_EQ(GetDecArg(), 0u);
  EXPECT_EQ(Offset(), stuck);
}

// Address ranges: a start and an end read as two arguments.
struct RangeCase {
  const char* text;
  bool ok;
  std::uint32_t start, end;
};
void PrintTo(const RangeCase& c, std::ostream* os);
class RangeTest : public ArgumentTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, ReadsStartAndEnd) {
  const RangeCase& c = GetParam();
  Parse(c.text);
  // Two statements fix the order of the reads; as arguments of one call they could be evaluated in
  // either order.
  const std::uint32_t start = GetArg();
  const std::uint32_t end = GetNextArg();
  EXPECT_EQ(ErrorFlag == ErrNone, c.ok);
  if (c.ok) {
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

// Radix 16 applies unless a prefix says otherwise: in "$10,_20" the $ gives hexadecimal 16 and the
// _ decimal 20. Expressions are allowed, so 100+2*10 is 0x100 + 0x20 = 0x120. A blank separates as
// well as a comma.
INSTANTIATE_TEST_SUITE_P(Ranges, RangeTest,
                         ::testing::Values(RangeCase{"80000000,80000FFF", true, 0x80000000, 0x80000FFF},
                                           RangeCase{" 100 , 1FF", true, 0x100, 0x1FF},
                                           RangeCase{"100 200", true, 0x100, 0x200}, RangeCase{"$10,_20", true, 16, 20},
                                           RangeCase{"100+10,100+2*10", true, 0x110, 0x120},
                                           RangeCase{"100,", false, 0, 0}, RangeCase{",200", false, 0, 0},
                                           RangeCase{"100,XYZ", false, 0, 0}, RangeCase{"(100,200", false, 0, 0}));

struct DecCase {
  const char* text;
  std::uint32_t value;
};
void PrintTo(const DecCase& c, std::ostream* os) { *os << Visible(c.text); }
void PrintTo(const RangeCase& c, std::ostream* os) { *os << Visible(c.text); }

class DecimalArgumentTest : public ArgumentTest, public ::testing::WithParamInterface<DecCase> {};

TEST_P(DecimalArgumentTest, ReadsDecimalUnlessPrefixed) {
  Parse(GetParam().text);
  // Radix is 16 from SetUp, yet "10" must read as ten; a prefix still wins, so "$10" is 16 and
  // "@101" is 5.
  EXPECT_EQ(GetDecArg(), GetParam().value);
  EXPECT_EQ(ErrorFlag, ErrNone);
  EXPECT_EQ(Radix, 16);  // restored
}

INSTANTIATE_TEST_SUITE_P(Prefixes, DecimalArgumentTest,
                         ::testing::Values(DecCase{"10", 10}, DecCase{" 255", 255}, DecCase{"$10", 16},
                                           DecCase{"@101", 5}, DecCase{"0x20", 32}));

struct NumberCase {
  const char* text;
  std::uint16_t radix;
  std::uint32_t value;
  const char* rest;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << Visible(c.text); }

class PlainNumberTest : public ArgumentTest, public ::testing::WithParamInterface<NumberCase> {};

// Goes straight to the number reader with its own text, so the cursor plays no part; end must
// point at the first character not taken.
TEST_P(PlainNumberTest, Evaluates) {
  const NumberCase& c = GetParam();
  Radix = c.radix;
  const char* end = nullptr;
  EXPECT_EQ(ReadPlainNumber(c.text, &end), c.value) << c.text;
  EXPECT_EQ(ErrorFlag, ErrNone) << c.text;
  EXPECT_STREQ(end, c.rest);
}

INSTANTIATE_TEST_SUITE_P(Syntax, PlainNumberTest,
                         ::testing::Values(NumberCase{"10", 16, 16, ""}, NumberCase{"10", 10, 10, ""},
                                           NumberCase{"0FF", 16, 255, ""}, NumberCase{"$ff", 10, 255, ""},
                                           NumberCase{"0x1F", 10, 31, ""}, NumberCase{"@1010", 16, 10, ""},
                                           NumberCase{"\\17", 16, 15, ""}, NumberCase{"_99", 16, 99, ""},
                                           NumberCase{"1+2*3", 10, 7, ""}, NumberCase{"(1+2)*3", 10, 9, ""},
                                           NumberCase{"-1", 16, 0xFFFFFFFF, ""}, NumberCase{"~0", 16, 0xFFFFFFFF, ""},
                                           NumberCase{"!0", 16, 1, ""}, NumberCase{"1<<4|1", 16, 0x11, ""},
                                           NumberCase{"'A'", 16, 65, ""}, NumberCase{"80000000+10", 16, 0x80000010, ""},
                                           NumberCase{"10L", 16, 16, ""}, NumberCase{"7 == 7 && 2 > 1", 10, 1, ""},
                                           NumberCase{"12XY", 16, 0x12, "XY"}, NumberCase{"9A", 10, 9, "A"}));

// In radix 16 "FF" is refused although "0FF" is 255: a number without a prefix has to begin with a
// decimal digit. Division and remainder by zero fail, and a null end pointer is accepted.
TEST_F(ArgumentTest, PlainNumberRejectsWhatIsNoNumber) {
  for (const char* text : {"", "G", "FF", "1/0", "5%0", "(1", "'A", "$", "+"}) {
    ErrorFlag = ErrNone;
    EXPECT_EQ(ReadPlainNumber(text, nullptr), 0u) << text;
    EXPECT_EQ(ErrorFlag, ErrFailed) << text;
  }
}

// Zero means a match, and only then does the cursor move past the keyword.
TEST_F(ArgumentTest, MatchKeywordNeedsNoDelimiterAndIgnoresCase) {
  Parse("ONE");
  EXPECT_EQ(MatchKeyword("ON"), 0);
  EXPECT_EQ(Rest(), "E");
  Parse("off");
  EXPECT_EQ(MatchKeyword("OFF"), 0);
  EXPECT_EQ(Rest(), "");
  Parse("OX");
  EXPECT_EQ(MatchKeyword("ON"), 1);
  EXPECT_EQ(Rest(), "OX");
}

struct SuffixCase {
  const char* text;
  char suffix;
  const char* rest;
};
void PrintTo(const SuffixCase& c, std::ostream* os) { *os << Visible(c.text); }

class SizeSuffixTest : public ArgumentTest, public ::testing::WithParamInterface<SuffixCase> {};

TEST_P(SizeSuffixTest, TakesTheSizeLetter) {
  Parse(GetParam().text);
  // Starting from a value other than 'B' shows that a text without a size letter sets the suffix
  // to 'B' rather than leaving it alone.
  SizeSuffix = 'Q';
  ParseSizeSuffix();
  EXPECT_EQ(SizeSuffix, GetParam().suffix);
  EXPECT_EQ(Rest(), GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(Letters, SizeSuffixTest,
                         ::testing::Values(SuffixCase{"X", 'B', "X"}, SuffixCase{"", 'B', ""},
                                           SuffixCase{"w 100", 'W', " 100"}, SuffixCase{"L", 'L', ""},
                                           SuffixCase{"q", 'Q', ""}, SuffixCase{"S1", 'S', "1"},
                                           SuffixCase{"D", 'D', ""}, SuffixCase{"b", 'B', ""},
                                           SuffixCase{" W", 'B', " W"}));

TEST_F(ArgumentTest, NameAndStringRoutines) {
  // MatchNoCase returns the length of the matched name, or 0; the text may go on after the name
  // but not stop short of it.
  EXPECT_EQ(MatchNoCase("DB", "db 100"), 2);
  EXPECT_EQ(MatchNoCase("DB", "D"), 0);
  EXPECT_EQ(MatchName(nullptr, "DB"), 0);
  EXPECT_EQ(MatchName("EXIT", "exit"), 4);
  EXPECT_STREQ(MatchPrefixNoCase("-SD", "-sdPATH"), "PATH");
  EXPECT_EQ(MatchPrefixNoCase("-SD", "-S"), nullptr);
  EXPECT_EQ(StrCmp("ABC", "ABC"), 0);
  EXPECT_LT(StrCmp("ABC", "ABD"), 0);
  EXPECT_GT(StrCmp("\x82\xA0", "A"), 0);  // bytes compare unsigned
  char buffer[8];
  // The count includes the terminating null.
  EXPECT_EQ(StrCopy(buffer, "abc"), 4);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_TRUE(IsDigit('7'));
  EXPECT_FALSE(IsDigit('a'));
  EXPECT_STREQ(SkipBlanksPtr("\t \x01x"), "x");
  // 0x81 lies above the blank only as an unsigned byte; a signed comparison would skip it.
  EXPECT_STREQ(SkipBlanksPtr(" \x81\x40"), "\x81\x40");
}

TEST_F(ArgumentTest, ArgEndIsTheEndOrADot) {
  Parse(".");
  EXPECT_EQ(AtArgEnd(), 1);
  Parse("");
  EXPECT_EQ(AtArgEndOrDot(), 1);
  // The end test skips no blanks, so a dot after one does not count.
  Parse(" .");
  EXPECT_EQ(AtArgEnd(), 0);
}

struct FloatCase {
  const char* text;
  bool ok;
  double value;
  const char* rest;
};
void PrintTo(const FloatCase& c, std::ostream* os) { *os << Visible(c.text); }

class FloatArgumentTest : public ArgumentTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FloatArgumentTest, ReadsDecimalFloatingPoint) {
  const FloatCase& c = GetParam();
  Parse(c.text);
  // A marker for an untouched result: the failing cases expect -7.0 back.
  double result = -7.0;
  GetFloatArg(result);
  EXPECT_EQ(ErrorFlag == ErrNone, c.ok) << c.text;
  EXPECT_DOUBLE_EQ(result, c.value) << c.text;
  if (c.ok) {
    EXPECT_EQ(Rest(), c.rest);
  }
}

// The number must be followed by a delimiter or the end: "3 4" gives 3 and leaves " 4", while
// "1.5x" and "1-2" fail as a whole.
INSTANTIATE_TEST_SUITE_P(Texts, FloatArgumentTest,
                         ::testing::Values(FloatCase{"1.5", true, 1.5, ""}, FloatCase{" +2e3,1", true, 2000.0, ",1"},
                                           FloatCase{"-0.25)", true, -0.25, ")"}, FloatCase{"3 4", true, 3.0, " 4"},
                                           FloatCase{"1.5x", false, -7.0, ""}, FloatCase{"1-2", false, -7.0, ""},
                                           FloatCase{"", false, -7.0, ""}, FloatCase{"abc", false, -7.0, ""}));

TEST_F(ArgumentTest, FloatArgumentDoesNothingAfterAnError) {
  Parse("1.5");
  ErrorFlag = ErrFailed;
  double result = 9.0;
  GetFloatArg(result);
  EXPECT_EQ(result, 9.0);
  EXPECT_EQ(Offset(), 0);
}

// The segment is in the high half and the offset in the low half; the linear address is segment *
// 16 + offset. The last case compares 0x12340 + 5 with 0x12300 + 0x45, both 0x12345.
TEST_F(ArgumentTest, ComparesSegmentedAddressesByLinearAddress) {
  EXPECT_EQ(CompareSegAddress(0x00010000, 0x00000010), 0);  // 1:0 == 0:10
  EXPECT_EQ(CompareSegAddress(0x00010001, 0x00000010), 1);
  EXPECT_EQ(CompareSegAddress(0x00000000, 0x0000FFFF), -1);
  EXPECT_EQ(CompareSegAddress(0x12340005, 0x12300045), 0);
}

TEST(ShellRedirection, CutsRedirectionsOutsideQuotes) {
  std::string line = "cc file.c > OUT.TXT < in.txt";
  ShellRedirection r = ParseShellRedirection(line);
  EXPECT_EQ(r.outputName, "OUT.TXT");
  EXPECT_FALSE(r.append);
  EXPECT_EQ(r.inputName, "in.txt");
  // The two blanks left are the one before > and the one between the output name and <.
  EXPECT_EQ(line, "cc file.c  ");

  line = "echo \"a > b\" >>log";
  r = ParseShellRedirection(line);
  EXPECT_EQ(r.outputName, "log");
  EXPECT_TRUE(r.append);
  EXPECT_EQ(line, "echo \"a > b\" ");
}

TEST(ShellRedirection, InQuotesNeedsAClosingQuote) {
  const char* text = "a \"b\" \"c";
  // Offset 4 is the closing quote itself, which still counts as inside.
  EXPECT_EQ(IsInQuotes(text, text + 4), 1);
  EXPECT_EQ(IsInQuotes(text, text + 1), 0);
  EXPECT_EQ(IsInQuotes(text, text + 8), 0);  // the last quote is never closed
}

}  // namespace
}  // namespace melotax
