/*
 * Runs expression texts through the evaluator's two main entry points, EvaluateNumberArgument for
 * numeric command arguments and EvaluateExpression for C syntax, and checks the value and error
 * code that come back. A parameterised table covers plain results; separate tests cover what a
 * table row can't show, such as writes to memory and registers, byte order, a full string pool,
 * scopes and source lines. An Evaluator works on a SampleProgram's database and a target, which
 * may be a subclass overriding one register call. Tests that evaluate text build their own
 * program, so an assignment in one can't change the values another expects.
 */
#include "symbols/eval/evaluator.h"

#include <cstring>

#include <gtest/gtest.h>

#include "symbols/database/text_util.h"
#include "tests/symbols/sample_program.h"

namespace melotax {
namespace {

using sample::SampleProgram;

// Picks the entry point and its flag: Numeric and Restricted go to EvaluateNumberArgument,
// Restricted with the second argument true, which refuses _PC, __ERR__ and *gp but still takes
// gi+1. C and Assign go to EvaluateExpression, and only Assign allows side effects.
enum Syntax { Numeric, Restricted, C, Assign };

// One row of the table. Rows that expect an error carry 0 as the value, which is a filler: the
// test compares the value only when the expected error is 0.
struct EvalCase {
  const char* text;
  Syntax syntax;
  // Results are 32-bit patterns and arithmetic is unsigned where it matters: -6/2 is 0xFFFFFFFA /
  // 2 = 0x7FFFFFFD, and -1>>28 is 0xF because zeros shift in. Shift counts wrap at 32, so 1<<33 is
  // 1<<1 = 2. Dividing by zero gives 0 without an error. In numeric syntax digits are hexadecimal,
  // so 10/3 is 16 / 3 = 5.
  uint32_t value;
  uint16_t error;
};

// GoogleTest finds this by argument-dependent lookup and prints the expression text in failure
// messages; without it a failing row would show up as raw bytes.
std::ostream& operator<<(std::ostream& out, const EvalCase& c) { return out << '"' << c.text << '"'; }

// Returns the error code and puts the result in value even when the evaluation fails, so the
// caller must look at the error first.
uint16_t Evaluate(SampleProgram& p, const EvalCase& c, uint32_t& value) {
  Evaluator evaluator(p.db, p.target);
  if (c.syntax == Numeric || c.syntax == Restricted) {
    NumberResult r = evaluator.EvaluateNumberArgument(c.text, c.syntax == Restricted);
    value = r.value;
    return r.error;
  }
  // Register 32 of the target is the PC, and it's passed as the scope, so names such as x and r
  // resolve as locals of main.
  ValueRecord v;
  uint16_t error = evaluator.EvaluateExpression(v, p.target.registers[32], c.text, c.syntax == Assign);
  value = v.value;
  return error;
}

class Evaluation : public ::testing::TestWithParam<EvalCase> {};

// Each row gets a new program and target, which lets rows such as gi++ and gi = 5 start from the
// same gi of 300 in whatever order they run.
TEST_P(Evaluation, ValueAndErrorCode) {
  SampleProgram p;
  // Feeds __ERR__ and __RUN__. The 16-bit 0xFFFE is read back sign-extended, as 0xFFFFFFFE, and
  // the run state comes back as 3.
  p.target.lastError = 0xFFFE;
  p.target.runState = 3;
  // Feeds the ?n operands, counted from 0: ?1+1 is 0x22 + 1 = 0x23, while ?3 lies past the two
  // arguments and is a syntax error.
  p.target.arguments = {0x11, 0x22};
  uint32_t value = 0;
  uint16_t error = Evaluate(p, GetParam(), value);
  EXPECT_EQ(error, GetParam().error);
  if (GetParam().error == 0) {
    EXPECT_EQ(value, GetParam().value);
  }
}

// Must stay constexpr: the rows brace-initialise a uint16_t from this uint32_t, and C++ accepts
// that narrowing only for a constant whose value fits.
constexpr uint32_t kSyntax = kEvalSyntax;
// Turns a negative result into the unsigned pattern the rows hold, so kNeg(-4) is 0xFFFFFFFC. A
// bare -4 inside the braces would be rejected as a narrowing conversion.
constexpr uint32_t kNeg(int32_t v) { return uint32_t(v); }

// Numeric command syntax, radix 16.
INSTANTIATE_TEST_SUITE_P(
    NumericSyntax, Evaluation,
    ::testing::Values(
        EvalCase{"10", Numeric, 0x10, 0}, EvalCase{"$10", Numeric, 16, 0}, EvalCase{"@101", Numeric, 5, 0},
        EvalCase{"\\17", Numeric, 15, 0}, EvalCase{"_10", Numeric, 10, 0}, EvalCase{"0x1F", Numeric, 31, 0},
        EvalCase{"1_0", Numeric, 0x10, 0}, EvalCase{"@1_1", Numeric, 3, 0}, EvalCase{"ABC", Numeric, 0xABC, 0},
        EvalCase{"abc", Numeric, 0xABC, 0}, EvalCase{"FFFFFFFF1", Numeric, 0xFFFFFFF1, 0},
        EvalCase{"XYZ", Numeric, 0, kSyntax}, EvalCase{"12G", Numeric, 0, kSyntax},
        EvalCase{"gi", Numeric, sample::kGi, 0}, EvalCase{"gi+4", Numeric, sample::kGi + 4, 0},
        EvalCase{"x", Numeric, 0x8808, 0}, EvalCase{"counter", Numeric, sample::kStatic, 0},
        EvalCase{"1+2*3", Numeric, 7, 0}, EvalCase{"(1+2)*3", Numeric, 9, 0}, EvalCase{"1-2-3", Numeric, kNeg(-4), 0},
        EvalCase{"10/3", Numeric, 5, 0}, EvalCase{"-6/2", Numeric, 0x7FFFFFFD, 0}, EvalCase{"7%3", Numeric, 1, 0},
        EvalCase{"5/0", Numeric, 0, 0}, EvalCase{"1<<4", Numeric, 0x10, 0}, EvalCase{"-1>>1C", Numeric, 0xF, 0},
        EvalCase{"1<<21", Numeric, 2, 0}, EvalCase{"-1<1", Numeric, 0, 0}, EvalCase{"2>=2", Numeric, 1, 0},
        EvalCase{"3&5", Numeric, 1, 0}, EvalCase{"3|5", Numeric, 7, 0}, EvalCase{"3^5", Numeric, 6, 0},
        EvalCase{"~0", Numeric, 0xFFFFFFFF, 0}, EvalCase{"gi&~3", Numeric, sample::kGi, 0},
        EvalCase{"!0", Numeric, 1, 0}, EvalCase{"2&&0", Numeric, 0, 0}, EvalCase{"2||0", Numeric, 1, 0},
        EvalCase{"1==1", Numeric, 1, 0}, EvalCase{"1!=1", Numeric, 0, 0}, EvalCase{"-(2)", Numeric, kNeg(-2), 0},
        EvalCase{"_PC", Numeric, sample::kMain + 0x10, 0}, EvalCase{"_pc+4", Numeric, sample::kMain + 0x14, 0},
        EvalCase{"_R16", Numeric, 0x1234, 0}, EvalCase{"_s0", Numeric, 0x1234, 0},
        EvalCase{"__ERR__", Numeric, 0xFFFFFFFE, 0}, EvalCase{"__RUN__", Numeric, 3, 0},
        EvalCase{"?0", Numeric, 0x11, 0}, EvalCase{"?1+1", Numeric, 0x23, 0}, EvalCase{"?3", Numeric, 0, kSyntax},
        EvalCase{"?x", Numeric, 0, kSyntax}, EvalCase{"'ab'", Numeric, 24930, 0}, EvalCase{"'\\n'", Numeric, 10, 0},
        EvalCase{"'\\x41'", Numeric, 0x41, 0}, EvalCase{"'\\101'", Numeric, 65, 0}, EvalCase{"'\\''", Numeric, '\'', 0},
        EvalCase{"'\\xff'", Numeric, 0xFFFFFFFF, 0}, EvalCase{"''", Numeric, 0, kSyntax},
        EvalCase{"*gp", Numeric, sample::kArr, 0}, EvalCase{"VAL(gi)", Numeric, 300, 0},
        EvalCase{"val(10)", Numeric, 10, 0}, EvalCase{"VAL(gi+1)*2", Numeric, 602, 0},
        EvalCase{"VAL(pt)", Numeric, 0, kSyntax}, EvalCase{"VAL(1", Numeric, 0, kSyntax},
        EvalCase{".12", Numeric, sample::kMain + 0x10, 0}, EvalCase{".main.c:11", Numeric, sample::kMain + 8, 0},
        EvalCase{".main", Numeric, sample::kMain, 0}, EvalCase{".main+1", Numeric, sample::kMain + 8, 0},
        EvalCase{".func", Numeric, sample::kFunc + 4, 0}, EvalCase{".func+2", Numeric, sample::kFunc + 8, 0},
        EvalCase{".nosuch", Numeric, 0, kSyntax}, EvalCase{".main-20", Numeric, 0, kSyntax},
        EvalCase{".main+2147483647", Numeric, 0, kSyntax}, EvalCase{".main-2147483648", Numeric, 0, kSyntax},
        EvalCase{".main.c:99", Numeric, 0, kSyntax}, EvalCase{".main*", Numeric, 0, kSyntax},
        EvalCase{"1 +", Numeric, 0, kSyntax}, EvalCase{"(1", Numeric, 0, kSyntax}, EvalCase{"", Numeric, 0, kSyntax},
        EvalCase{"gi(1)", Numeric, 0, kSyntax}, EvalCase{"1+=2", Numeric, 0, kSyntax},
        EvalCase{"1 2", Numeric, 0, kSyntax}, EvalCase{"gi=1", Numeric, 0, kSyntax},
        EvalCase{"1?2:3", Numeric, 0, kSyntax}, EvalCase{"pt.x", Numeric, 0, kSyntax},
        EvalCase{"#1", Numeric, 0, kSyntax}, EvalCase{"gi < 1 && 2 > 1", Numeric, 0, 0},
        EvalCase{"gi<1", Numeric, 0, 0}, EvalCase{"tmpl<int>", Numeric, 0x8100, 0},
        EvalCase{"tmpl<int>+4", Numeric, 0x8104, 0}, EvalCase{"_PC", Restricted, 0, kSyntax},
        EvalCase{"__ERR__", Restricted, 0, kSyntax}, EvalCase{"*gp", Restricted, 0, kSyntax},
        EvalCase{"gi+1", Restricted, sample::kGi + 1, 0}));

// C syntax in the scope of the PC (inside main).
INSTANTIATE_TEST_SUITE_P(
    CSyntax, Evaluation,
    ::testing::Values(
        EvalCase{"10", C, 10, 0}, EvalCase{"010", C, 8, 0}, EvalCase{"0x10", C, 16, 0}, EvalCase{"10L", C, 10, 0},
        EvalCase{"gi", C, 300, 0}, EvalCase{"gc", C, 65, 0}, EvalCase{"gs", C, kNeg(-2), 0},
        EvalCase{"gu", C, 0xFFFFFFF0, 0}, EvalCase{"tm", C, kNeg(-5), 0}, EvalCase{"gu > 1", C, 1, 0},
        EvalCase{"gs < 1", C, 1, 0}, EvalCase{"tm < 0", C, 1, 0}, EvalCase{"gu < 0", C, 0, 0},
        EvalCase{"gc <= 65", C, 1, 0}, EvalCase{"-6/2", C, 0x7FFFFFFD, 0}, EvalCase{"-6*2", C, kNeg(-12), 0},
        EvalCase{"7%0", C, 0, 0}, EvalCase{"-1>>28", C, 0xF, 0}, EvalCase{"1<<33", C, 2, 0},
        EvalCase{"1-2-3", C, kNeg(-4), 0}, EvalCase{"2*3+4*5", C, 26, 0}, EvalCase{"1+2<<1", C, 6, 0},
        EvalCase{"1<2==1", C, 1, 0}, EvalCase{"6&3^1|8", C, 11, 0}, EvalCase{"1||0&&0", C, 1, 0},
        EvalCase{"0&&1||1", C, 1, 0}, EvalCase{"!gi", C, 0, 0}, EvalCase{"-gi", C, kNeg(-300), 0},
        EvalCase{"~gi", C, ~300u, 0}, EvalCase{"1 + ~0", C, 0, 0}, EvalCase{"+gi", C, 300, 0},
        EvalCase{"1 + +2", C, 0, kSyntax}, EvalCase{"arr[2]", C, 30, 0}, EvalCase{"arr[1+1]", C, 30, 0},
        EvalCase{"*gp", C, 10, 0}, EvalCase{"gp[3]", C, 40, 0}, EvalCase{"*(gp+1)", C, 20, 0},
        EvalCase{"*(gq-1)", C, 20, 0}, EvalCase{"gq-gp", C, 2, 0}, EvalCase{"*(arr+3)", C, 40, 0},
        EvalCase{"pt.x", C, 5, 0}, EvalCase{"pt.y", C, 7, 0}, EvalCase{"pp->y", C, 7, 0}, EvalCase{"(*pp).x", C, 5, 0},
        EvalCase{"pt.z", C, 0, kSyntax}, EvalCase{"fl.lo", C, kNeg(-1), 0}, EvalCase{"fl.hi", C, 21, 0},
        EvalCase{"str[1]", C, 'i', 0}, EvalCase{"*str", C, 'h', 0}, EvalCase{"&gi", C, sample::kGi, 0},
        EvalCase{"&arr[2]", C, 0x8018, 0}, EvalCase{"*&gi", C, 300, 0}, EvalCase{"&r", C, 0, kSyntax},
        EvalCase{"&5", C, 0, kSyntax}, EvalCase{"(char)gi", C, 44, 0}, EvalCase{"(char)300", C, 300, 0},
        EvalCase{"(unsigned char)gs", C, 0xFE, 0}, EvalCase{"(unsigned short)gs", C, 0xFFFE, 0},
        EvalCase{"*(int *)0x8014", C, 20, 0}, EvalCase{"((struct point *)0x8030)->y", C, 7, 0},
        EvalCase{"(int *)arr", C, sample::kArr, 0}, EvalCase{"(float)1", C, 0, kSyntax},
        EvalCase{"(struct point)1", C, 0, kSyntax}, EvalCase{"(int)", C, 0, kSyntax}, EvalCase{"sizeof(int)", C, 4, 0},
        EvalCase{"sizeof(pt)", C, 8, 0}, EvalCase{"sizeof pt", C, 8, 0}, EvalCase{"sizeof(arr)", C, 16, 0},
        EvalCase{"sizeof 5", C, 2, 0}, EvalCase{"sizeof(char *)", C, 4, 0}, EvalCase{"SIZEOF(double)", C, 8, 0},
        EvalCase{"sizeof(struct point)*2", C, 16, 0}, EvalCase{"x", C, 111, 0}, EvalCase{"r", C, 0x1234, 0},
        EvalCase{"counter", C, 99, 0}, EvalCase{"lp[0]", C, 20, 0}, EvalCase{"x + gi", C, 411, 0},
        EvalCase{"main", C, 0, kEvalFunctionName}, EvalCase{"main(1)", C, 0, kSyntax},
        EvalCase{"untyped", C, 0, kEvalFunctionName}, EvalCase{"1 ? 2 : 3", C, 2, 0}, EvalCase{"0 ? 2 : 3", C, 3, 0},
        EvalCase{"gi > 1 ? gi : 0", C, 300, 0}, EvalCase{"1 ? gi : nosuch", C, 0, kSyntax},
        EvalCase{"1 ? 2", C, 0, kSyntax}, EvalCase{"1, 2", C, 2, 0}, EvalCase{"nosuch", C, 0, kSyntax},
        EvalCase{"(1", C, 0, kSyntax}, EvalCase{"arr[1", C, 0, kSyntax}, EvalCase{"1)", C, 1, 0},
        EvalCase{"__ERR__", C, 0, kSyntax}, EvalCase{"_PC", C, sample::kMain + 0x10, 0}, EvalCase{"'ab'", C, 24930, 0},
        EvalCase{"1 : 2", C, 0, kSyntax}, EvalCase{"VAL(1)", C, 0, kSyntax}, EvalCase{"gi = 5", C, 0, kEvalSideEffect},
        EvalCase{"gi++", C, 0, kEvalSideEffect}, EvalCase{"++gi", C, 0, kEvalSideEffect},
        EvalCase{"gi += 1", C, 0, kEvalSideEffect}, EvalCase{"--gi", C, 0, kEvalSideEffect}));

// C syntax with assignment allowed.
INSTANTIATE_TEST_SUITE_P(Assignments, Evaluation,
                         ::testing::Values(EvalCase{"gi = 5", Assign, 5, 0}, EvalCase{"gi = gc = 7", Assign, 7, 0},
                                           EvalCase{"gi += 2", Assign, 302, 0}, EvalCase{"gi <<= 1", Assign, 600, 0},
                                           EvalCase{"gi++", Assign, 300, 0}, EvalCase{"++gi", Assign, 301, 0},
                                           EvalCase{"gi--", Assign, 300, 0}, EvalCase{"gc = 300", Assign, 44, 0},
                                           EvalCase{"gs -= 1", Assign, kNeg(-3), 0},
                                           EvalCase{"pt = 1", Assign, 0, kSyntax},
                                           EvalCase{"5 = 1", Assign, 0, kSyntax},
                                           EvalCase{"gi + 1 = 2", Assign, 0, kSyntax},
                                           EvalCase{"gi = 1 ? 2 : 3", Assign, 2, 0}, EvalCase{"r = 9", Assign, 9, 0},
                                           EvalCase{"gi = nosuch", Assign, 0, kSyntax}));

// The steps share one program and build on each other: gi becomes 7 first, and the later gf = gi
// relies on that 7.
TEST(Evaluator, AssignmentsReachMemoryAndRegisters) {
  SampleProgram p;
  Evaluator e(p.db, p.target);
  ValueRecord v;
  const uint32_t pc = p.target.registers[32];
  // Assignment groups from the right, so gc gets 7 and its result goes on to gi. Both stores are
  // checked, gc as a single byte taken straight from the memory array.
  ASSERT_EQ(e.EvaluateExpression(v, pc, "gi = gc = 7", true), 0);
  EXPECT_EQ(p.target.Get32(sample::kGi), 7u);
  EXPECT_EQ(p.target.memory[sample::kGc - sample::FakeTarget::kBase], 7);
  // Pointer increments scale by the size of the pointed-to int, so gp moves on by 4 bytes, not 1.
  ASSERT_EQ(e.EvaluateExpression(v, pc, "gp++", true), 0);
  EXPECT_EQ(p.target.Get32(sample::kGp), sample::kArr + 4);
  // Bit-field stores must keep their neighbours. The field lo holds -1, three set bits, and hi
  // starts at bit 3, so hi = 3 leaves 0x7 | 0x18 = 0x1F. Storing lo = 2 next changes only the low
  // three bits and gives 0x1A.
  ASSERT_EQ(e.EvaluateExpression(v, pc, "fl.hi = 3", true), 0);
  EXPECT_EQ(p.target.Get32(sample::kFl), 0x7u | (3u << 3));
  ASSERT_EQ(e.EvaluateExpression(v, pc, "fl.lo = 2", true), 0);
  EXPECT_EQ(p.target.Get32(sample::kFl), 0x2u | (3u << 3));
  // The variable r lives in register 16, so the store shows up in the register image instead of
  // memory.
  ASSERT_EQ(e.EvaluateExpression(v, pc, "r = 9", true), 0);
  EXPECT_EQ(p.target.registers[16], 9u);
  ASSERT_EQ(e.EvaluateExpression(v, pc, "gf = 2.5", true), 0);
  EXPECT_EQ(p.target.Get32(sample::kGf), 0x40200000u);
  // A double fills two words. 1.5 is 0x3FF8000000000000, and on this little-endian target the low
  // word, 0, comes first and the high word follows at kGd + 4.
  ASSERT_EQ(e.EvaluateExpression(v, pc, "gd = 1.5", true), 0);
  EXPECT_EQ(p.target.Get32(sample::kGd), 0u);
  EXPECT_EQ(p.target.Get32(sample::kGd + 4), 0x3FF80000u);
  // Assigning an int to a float converts the number instead of copying its bits, so the word read
  // back has to be reinterpreted as a float before comparing it with 7.0.
  ASSERT_EQ(e.EvaluateExpression(v, pc, "gf = gi", true), 0);
  float f;
  uint32_t bits = p.target.Get32(sample::kGf);
  std::memcpy(&f, &bits, 4);
  EXPECT_EQ(f, 7.0f);
  ASSERT_EQ(e.EvaluateExpression(v, pc, "arr[3] = arr[0] + 1", true), 0);
  EXPECT_EQ(p.target.Get32(sample::kArr + 12), 11u);
}

// Adds a second module whose single line, 40, lies at 0x8200, so that the same bare line number
// can mean different addresses depending on the file the code window shows.
TEST(Evaluator, BareLineNumbersAreLinesOfTheFileTheCodeWindowShows) {
  SampleProgram p;
  p.db.modules.AddModule("util.c", nullptr);
  p.db.modules.AddLine(40, 0x8200);
  p.db.modules.CloseModule();
  // The module was added by hand after the sample was built, so the index is sorted again before
  // the evaluator looks anything up.
  p.db.SortSymbolIndex();
  Evaluator e(p.db, p.target);
  struct Case {
    std::optional<std::string> shown;
    const char* text;
    uint32_t value;
    uint16_t error;
  };
  // With no window file the number is a line of main.c, where the PC is; .40 then fails although
  // util.c has that line. File names match without regard to case.
  const Case cases[] = {
      {std::nullopt, ".12", sample::kMain + 0x10, 0},
      {std::nullopt, ".40", 0, kEvalSyntax},
      {"UTIL.C", ".40", 0x8200, 0},
      {"util.c", ".12", 0x8200, 0},  // the next recorded line of that file
      {"MAIN.C", ".12", sample::kMain + 0x10, 0},
  };
  for (const Case& c : cases) {
    // The window file changes while the same evaluator stays in use, so it has to be asked for on
    // each call and not remembered from construction.
    p.target.codeWindowFile = c.shown;
    NumberResult r = e.EvaluateNumberArgument(c.text);
    EXPECT_EQ(r.error, c.error) << c.text << " in " << c.shown.value_or("-");
    if (!c.error) {
      EXPECT_EQ(r.value, c.value) << c.text << " in " << c.shown.value_or("-");
    }
  }
}

// Both arms of ?: are evaluated and the condition only chooses which value to keep. The result is
// 2, yet gi still goes from 300 to 301. By the same rule, 1 ? gi : nosuch in the table is a syntax
// error.
TEST(Evaluator, TheElsePartRunsEvenWhenTheConditionHolds) {
  SampleProgram p;
  Evaluator e(p.db, p.target);
  ValueRecord v;
  ASSERT_EQ(e.EvaluateExpression(v, p.target.registers[32], "1 ? 2 : gi++", true), 0);
  EXPECT_EQ(v.value, 2u);
  EXPECT_EQ(p.target.Get32(sample::kGi), 301u);
}

// A register variable whose register an inner frame saved lives in that stack slot.
class SavedRegisterTarget : public sample::FakeTarget {
 public:
  // Register 16 is the one that holds r. Other registers give nullopt, which stands for a value
  // still in the register itself.
  std::optional<uint32_t> SavedRegisterSlot(unsigned n) override {
    return n == 16 ? std::optional<uint32_t>(0x8900) : std::nullopt;
  }
};

// Runs in both byte orders, because the slot is ordinary target memory and its word must be laid
// out in the target's order.
TEST(Evaluator, RegisterVariablesSavedByInnerFramesAreStoredInTheirSlot) {
  for (bool little : {true, false}) {
    SampleProgram p;
    SavedRegisterTarget target;
    // The evaluator here works on this separate target, so it needs the sample's registers for the
    // PC to lie in main, where r is visible, and for register 16 to start at 0x1234.
    target.registers = p.target.registers;
    p.db.settings.targetLittleEndian = little;
    Evaluator e(p.db, target);
    ValueRecord v;
    ASSERT_EQ(e.EvaluateExpression(v, target.registers[32], "r = 0x55", true), 0);
    EXPECT_EQ(target.registers[16], 0x1234u);  // the register image is untouched
    // The slot at 0x8900 is offset 0x900 in the memory array. The low byte of the word 0x00000055
    // comes first in little-endian order and last, at 0x903, in big-endian order.
    EXPECT_EQ(target.memory[little ? 0x900 : 0x903], 0x55);
  }
}

// Stores floats through expressions and reads them back through Access() with the same byte order
// set, so the write path and the read path have to agree on how the words lie.
TEST(ValueAccess, FloatsFromMemoryAndFpuRegisters) {
  for (bool little : {true, false}) {
    SampleProgram p;
    p.db.settings.targetLittleEndian = little;
    Evaluator e(p.db, p.target);
    ValueRecord v;
    ASSERT_EQ(e.EvaluateExpression(v, p.target.registers[32], "gd = -2.25", true), 0);
    ASSERT_EQ(e.EvaluateExpression(v, p.target.registers[32], "gf = 0.5", true), 0);
    double d = 0;
    // These records are made by hand from a location kind, an address and a type, which tests the
    // access layer without name lookup.
    ValueRecord gd{kFixedLocation, 0, sample::kGd, BasicType(kDouble)};
    ASSERT_TRUE(e.Access().ReadFloatValue(gd, d));
    EXPECT_EQ(d, -2.25);
    ValueRecord gf{kFixedLocation, 0, sample::kGf, BasicType(kFloat)};
    ASSERT_TRUE(e.Access().ReadFloatValue(gf, d));
    EXPECT_EQ(d, 0.5);
    // A float kind of 0 marks a type that isn't floating point. ReadFloatValue refuses such a
    // record instead of converting the integer.
    EXPECT_EQ(e.Access().FloatKindOf(gf), 14);
    ValueRecord gi{kFixedLocation, 0, sample::kGi, BasicType(kInt)};
    EXPECT_EQ(e.Access().FloatKindOf(gi), 0);
    EXPECT_FALSE(e.Access().ReadFloatValue(gi, d));
  }
}

// Gives each FPU register n the bits of the double 1.0 + n, so the value read also tells which
// register was asked for.
class FpuTarget : public sample::FakeTarget {
 public:
  std::optional<uint64_t> ReadFpuRegister(unsigned n) override {
    double value = 1.0 + n;
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
  }
};

TEST(ValueAccess, RegisterVariablesAboveThirtyOneAreFpuRegisters) {
  SampleProgram p;
  FpuTarget target;
  Evaluator e(p.db, target);
  double d = 0;
  // Register numbers from 32 up mean FPU registers counted from 0, so 34 is FPU register 2, which
  // holds 3.0.
  ValueRecord f2{kRegisterLocation, 0, 34, BasicType(kDouble)};
  ASSERT_TRUE(e.Access().ReadFloatValue(f2, d));
  EXPECT_EQ(d, 3.0);
  ValueRecord asInt{kRegisterLocation, 0, 34, BasicType(kInt)};
  // Loading through an int type takes only the low word. The pattern of 3.0 is 0x4008000000000000,
  // so that word is 0.
  EXPECT_TRUE(e.Access().LoadValue(asInt));
  EXPECT_EQ(asInt.value, 0u);  // the low word of 3.0
  // An int store to an FPU register location is refused, though a load from the same record works.
  EXPECT_FALSE(e.Access().AssignValue(asInt, PureValue(1, BasicType(kInt))));
  // The sample's own target doesn't override ReadFpuRegister here, and the same kind of load then
  // fails instead of yielding a made-up value.
  Evaluator noFpu(p.db, p.target);
  ValueRecord again{kRegisterLocation, 0, 34, BasicType(kInt)};
  EXPECT_FALSE(noFpu.Access().LoadValue(again));
}

// Fills the string pool until it takes nothing more, then checks that expressions needing new type
// entries report kEvalTableFull.
TEST(Evaluator, AFullTypeTableOrPoolGivesFFFF) {
  SampleProgram p;
  while (p.db.pool.AddString(std::string(30000, 'x'))) {
  }
  // The long strings stop fitting while up to 30000 characters may still be free, so one-character
  // strings use up the rest.
  while (p.db.pool.AddString("x")) {
  }
  Evaluator e(p.db, p.target);
  ValueRecord v;
  EXPECT_EQ(e.EvaluateExpression(v, p.target.registers[32], "*(short ***)gi", false), kEvalTableFull);
  EXPECT_EQ(e.EvaluateExpression(v, p.target.registers[32], "&gs", false), kEvalTableFull);
  EXPECT_EQ(e.EvaluateExpression(v, p.target.registers[32], "gi + 1", false), 0);  // plain values still work
}

// The noMatch flag matters for kEvalSyntax, whose message changes from 49 to 74 when it is set.
struct MessageCase {
  uint16_t code;
  bool noMatch;
  int message;
};

TEST(Evaluator, ResultCodesMapToTheirMessages) {
  for (const MessageCase& c : {MessageCase{0, false, 0}, MessageCase{kEvalTableFull, false, 45},
                               MessageCase{kEvalSideEffect, false, 73}, MessageCase{kEvalSyntax, false, 49},
                               MessageCase{kEvalFunctionName, false, 49}, MessageCase{kEvalSyntax, true, 74}})
    EXPECT_EQ(EvalErrorMessage(c.code, c.noMatch), c.message) << c.code;
}

// The sample's gi is 300, stored as 2C 01 00 00. Replacing the first byte makes it 01 01 00 00,
// which tells the two byte orders apart.
TEST(Evaluator, BigEndianTargetsReadAndWriteInTheirOrder) {
  SampleProgram p;
  p.db.settings.targetLittleEndian = false;
  Evaluator e(p.db, p.target);
  ValueRecord v;
  p.target.memory[sample::kGi - sample::FakeTarget::kBase] = 0x01;  // bytes 01 01 00 00
  // A cast of a variable reads the narrower type at the same address, so the result is the first
  // byte, 1. Truncating the big-endian word 0x01010000 would give 0 instead.
  ASSERT_EQ(e.EvaluateExpression(v, p.target.registers[32], "(char)gi", false), 0);
  EXPECT_EQ(v.value, 1u);
  ASSERT_EQ(e.EvaluateExpression(v, p.target.registers[32], "gi", false), 0);
  EXPECT_EQ(v.value, 0x01010000u);
}

// A closing parenthesis with no partner ends the argument without an error. The consumed count of
// 2 lets the caller go on from the parenthesis.
TEST(Evaluator, NumberArgumentStopsBeforeAStrayParenthesis) {
  SampleProgram p;
  Evaluator e(p.db, p.target);
  NumberResult r = e.EvaluateNumberArgument("12)rest");
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.value, 0x12u);
  EXPECT_EQ(r.consumed, 2u);
}

// In radix 16 ABC is a number; in radix 10 it can only be a name, and the sample has none, hence
// the error. The $ prefix still means hexadecimal whatever the radix.
TEST(Evaluator, RadixTenMakesWordsNames) {
  SampleProgram p;
  p.target.radix = 10;
  Evaluator e(p.db, p.target);
  EXPECT_EQ(e.EvaluateNumberArgument("10").value, 10u);
  EXPECT_EQ(e.EvaluateNumberArgument("ABC").error, kEvalSyntax);
  EXPECT_EQ(e.EvaluateNumberArgument("$10").value, 16u);
  EXPECT_EQ(e.EvaluateNumberArgument("VAL(10)").value, 10u);
}

// The local x limits the range to main, 0x100 bytes from kMain, while the global gi adds no limit.
TEST(Evaluator, ValidityRangeNarrowsByTheNamesUsed) {
  SampleProgram p;
  Evaluator e(p.db, p.target);
  ValueRecord v;
  ASSERT_EQ(e.EvaluateExpression(v, p.target.registers[32], "x + gi", false), 0);
  EXPECT_EQ(e.Validity().start, sample::kMain);
  EXPECT_EQ(e.Validity().length, 0x100u);
  // Without this reset, the second check would start from the range already narrowed to main
  // rather than from the full one.
  e.ResetValidity();
  ASSERT_EQ(e.EvaluateExpression(v, p.target.registers[32], "gi", false), 0);
  EXPECT_EQ(e.Validity().length, 0xFFFFFFFFu);
}

// The given scope is searched first and the PC's scope is the fallback. At kMain + 0x50 the inner
// block's x hides the outer one, so 222 wins over 111.
TEST(Evaluator, NamesMissingInTheGivenScopeAreLookedUpAtThePc) {
  SampleProgram p;
  Evaluator e(p.db, p.target);
  ValueRecord v;
  ASSERT_EQ(e.EvaluateExpression(v, sample::kFunc + 8, "x", false), 0);  // x is main's, the PC is in main
  EXPECT_EQ(v.value, 111u);
  ASSERT_EQ(e.EvaluateExpression(v, sample::kMain + 0x50, "x", false), 0);  // the inner short x
  EXPECT_EQ(v.value, 222u);
}

// At the exact first address of func the parameters are taken from registers 4 and 7. The value
// 0x10044 needs more than 16 bits, so a shortened read would change the sum.
TEST(Evaluator, ParametersInRegistersAtTheFirstInstruction) {
  SampleProgram p;
  p.target.parameterSlots = true;
  p.target.argumentCount = 5;
  p.target.registers[4] = 41;
  p.target.registers[7] = 0x10044;
  Evaluator e(p.db, p.target);
  ValueRecord v;
  ASSERT_EQ(e.EvaluateExpression(v, sample::kFunc, "p0 + p3", false), 0);
  EXPECT_EQ(v.value, 41u + 0x10044u);
}

// Address 0x10 lies outside the fake target's memory. The failed read has to come back as
// kEvalSyntax from both entry points; in numeric syntax *10 names the same address, since 10 is
// hexadecimal.
TEST(Evaluator, FailedTargetReadsAreErrorsNotCrashes) {
  SampleProgram p;
  Evaluator e(p.db, p.target);
  ValueRecord v;
  EXPECT_EQ(e.EvaluateExpression(v, p.target.registers[32], "*(int *)0x10", false), kEvalSyntax);
  EXPECT_EQ(e.EvaluateNumberArgument("*10").error, kEvalSyntax);
}

// Nested operands use up the call stack in a recursive parser, so depth needs a limit. Parentheses
// test it in C syntax and a run of unary minus signs in numeric syntax.
TEST(Evaluator, DeepNestingIsRefused) {
  SampleProgram p;
  Evaluator e(p.db, p.target);
  std::string deep(5000, '(');
  deep += "1";
  deep += std::string(5000, ')');
  ValueRecord v;
  EXPECT_EQ(e.EvaluateExpression(v, 0, deep, false), kEvalSyntax);
  EXPECT_EQ(e.EvaluateNumberArgument(std::string(5000, '-') + "1").error, kEvalSyntax);
}

// FIELD stands for a member access, not a single value, so it only works if the text is replaced
// before parsing. The result is 300 + 2 * 7 = 314.
TEST(Evaluator, MacrosExpandBeforeCEvaluation) {
  SampleProgram p;
  ASSERT_EQ(p.db.defines.Define("TWO 2"), 0);
  ASSERT_EQ(p.db.defines.Define("FIELD pt.y"), 0);
  Evaluator e(p.db, p.target);
  ValueRecord v;
  ASSERT_EQ(e.EvaluateExpression(v, p.target.registers[32], "gi + TWO * FIELD", false), 0);
  EXPECT_EQ(v.value, 314u);
}

// The casts and address operators need pointer types. The count is taken after the first pass,
// which may add some, and the 99 later passes must reuse them.
TEST(Evaluator, RepeatedEvaluationDoesNotFillTheTypeTable) {
  SampleProgram p;
  Evaluator e(p.db, p.target);
  ValueRecord v;
  uint32_t before = 0;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(e.EvaluateExpression(v, p.target.registers[32], "*(int *)&arr[1] + *(arr + 1)", false), 0);
    if (i == 0) before = p.db.types.DerivedCount();
  }
  EXPECT_EQ(p.db.types.DerivedCount(), before);
  EXPECT_EQ(v.value, 40u);
}

}  // namespace
}  // namespace melotax

namespace melotax {
namespace {

// Adds a method's scope by hand, with a this pointer at frame offset 0x40, and expects bare names
// to resolve as members of the object it points to.
TEST(Evaluator, MembersOfThisAreFoundByTheirNames) {
  sample::SampleProgram p;
  ScopeTable& s = p.db.scopes;
  s.AddRecord(sample::Scope(kUnitScope, 0x1800, 0, 0x100, p.Name("method.cpp")));
  // Taken before the block is added, so it is the index the block's record will get; the assertion
  // below confirms that.
  uint32_t block = s.Count();
  s.AddRecord(sample::Scope(kBlockScope, 0x1800, 0, 0x100, p.Name("Point::Get")));
  s.AddRecord(sample::Scope(kFrameVariable, 0x40, p.pointPointer, 0, p.Name("this")));
  s.AddRecord(sample::Scope(kBlockEnd, 0, 0, 0, 0));
  ASSERT_EQ(s.Record(block).kind, kBlockScope);
  // The frame base is 0x8800, so this is read from 0x8840 and points to pt.
  p.target.Put32(0x8800 + 0x40, sample::kPt);
  Evaluator e(p.db, p.target);
  ValueRecord v;
  // Members are tried before the fallback to the PC's scope. The answer is 7 * 10 + 5 = 75,
  // whereas main's own x would have put 111 in place of 5.
  ASSERT_EQ(e.EvaluateExpression(v, 0x1810, "y * 10 + x", false), 0);
  EXPECT_EQ(v.value, 75u);
  EXPECT_EQ(e.EvaluateExpression(v, 0x1810, "z", false), kEvalSyntax);
}

// A function name stands for its first line and +n counts lines, so main+2 is 10 + 2 = 12. Empty
// text gives the PC's line, also 12.
TEST(Evaluator, SourceLocationsNameAFileAndALine) {
  sample::SampleProgram p;
  Evaluator e(p.db, p.target);
  struct Case {
    const char* text;
    const char* file;
    uint32_t line;
  };
  for (const Case c : {Case{"main.c:11", "MAIN.C", 11}, Case{"main", "MAIN.C", 10}, Case{"main+2", "MAIN.C", 12},
                       Case{"func", "MAIN.C", 29}, Case{"", "MAIN.C", 12}, Case{"12", "MAIN.C", 12}}) {
    const std::optional<SourceLocation> location = e.ParseSourceLocation(c.text);
    // Has to be an ASSERT, because the checks after it dereference the optional.
    ASSERT_TRUE(location) << c.text;
    EXPECT_EQ(location->line, c.line) << c.text;
    EXPECT_TRUE(EqualNoCase(location->file, c.file)) << c.text << ": " << location->file;
  }
  // Leftover text is refused even after a valid name, and so is a plus sign with no number behind
  // it.
  for (const char* text : {"nosuch", "main*", "main+", "main 3"}) EXPECT_FALSE(e.ParseSourceLocation(text)) << text;
}

}  // namespace
}  // namespace melotax
