// What ? and VAL show for the values program (target/values) on the board in
// both byte orders: statics declared inside functions, bit-fields in storage
// units of every size, and the type of each value as C writes it.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

class ValueDisplayScript : public ByteOrderBoardTest {
 protected:
  // The command pane after loading the program, stopping at count_miss (once
  // count_hit ran three times) and typing the keys.
  std::string Run(const std::string& keys) {
    const ScriptRun run = board().RunScript(
        "L " + MipsProgram("values", LittleEndian()) + "\nBP count_miss\nG,/W\n" + keys, {.rows = 80});
    EXPECT_EQ(run.status, 0) << run.output;
    return run.CommandPane();
  }
};

struct Shown {
  const char* typed;
  const char* reply;  // the line the command prints
};

void ExpectReplies(const std::string& pane, std::initializer_list<Shown> cases) {
  for (const Shown& c : cases)
    EXPECT_NE(pane.find(std::string(">") + c.typed + "\n" + c.reply + "\n"), std::string::npos) << c.typed << "\n"
                                                                                                << pane;
}

// Each function's static, though gcc names them hits.0 and hits.1: by a
// scope suffix, at a stop inside the function and in its listing.
TEST_P(ValueDisplayScript, StaticsInsideFunctionsAreFoundInTheirFunctionsScope) {
  ExpectReplies(Run("? hits\n? hits,count_hit\n? hits,count_miss\n?\n"), {{"? hits", "(int ) 100 (0x64)"},
                                                                          {"? hits,count_hit", "(int ) 3 (0x3)"},
                                                                          {"? hits,count_miss", "(int ) 100 (0x64)"},
                                                                          {"?", "(int ) hits = 100 (0x64)"}});
}

TEST_P(ValueDisplayScript, BitFieldsOfEveryStorageSizeReadAsTheirFields) {
  ExpectReplies(Run("? b8.mid\n? b16.cross\n? b32.cross\n? b64.big\n? b64.small\n? b64.top\n? b64\n"),
                {{"? b8.mid", "(char ) '\\xfd'  -3 (0xfd)"},
                 {"? b16.cross", "(short ) -40 (0xffd8)"},
                 {"? b32.cross", "(int ) -2000 (0xfffff830)"},
                 {"? b64.big", "(unsigned long long ) 78187493530 (0x123456789a)"},
                 {"? b64.small", "(long long ) -300000 (0xfffffffffffb6c20)"},
                 {"? b64.top", "(unsigned long long ) 10 (0xa)"},
                 {"? b64",
                  "(struct bits64 ) @800107B0 {big=78187493530 (0x123456789a),"
                  "small=-300000 (0xfffffffffffb6c20),top=10 (0xa)}"}});
}

// An assignment changes its field alone: the neighbours in the unit keep
// their values, and a signed field reads back negative.
TEST_P(ValueDisplayScript, BitFieldsOfEveryStorageSizeTakeAssignments) {
  ExpectReplies(
      Run("VAL b8.mid = -8\nVAL b16.cross = 63\nVAL b32.cross = -5\nVAL b64.big = 0x11223344\n"
          "VAL b64.small = -7\n? b8\n? b16\n? b32\n? b64\n? b64.small + 1\n"),
      {{"VAL b8.mid = -8", "(char ) '\\xf8'  -8 (0xf8)"},
       {"VAL b64.small = -7", "(long long ) -7 (0xfffffffffffffff9)"},
       {"? b8", "(struct bits8 ) @800107A0 {low='\\x05'   5 (0x5),mid='\\xf8'  -8 (0xf8),top='\\x01'   1 (0x1)}"},
       {"? b16", "(struct bits16 ) @800107A4 {low=17 (0x11),cross=63 (0x3f),top=9 (0x9)}"},
       {"? b32", "(struct bits32 ) @800107A8 {low=2748 (0xabc),cross=-5 (0xfffffffb),top=85 (0x55)}"},
       {"? b64",
        "(struct bits64 ) @800107B0 {big=287454020 (0x11223344),small=-7 (0xfffffffffffffff9),"
        "top=10 (0xa)}"},
       {"? b64.small + 1", "(long long ) -6 (0xfffffffffffffffa)"}});
}

TEST_P(ValueDisplayScript, TypesPrintAsCWritesThem) {
  const std::string both = LittleEndian()
                               ? "(union overlay ) @800107E4 {whole=287454020 (0x11223344),half=13124 (0x3344)}"
                               : "(union overlay ) @800107E4 {whole=287454020 (0x11223344),half=4386 (0x1122)}";
  ExpectReplies(Run("? signed_wide\n? unsigned_wide\n? untyped\n? opaque\n? row_pointer\n? packed\n? both\n"),
                {{"? signed_wide", "(long long ) -5 (0xfffffffffffffffb)"},
                 {"? unsigned_wide", "(unsigned long long ) 18446744069414584321 (0xffffffff00000001)"},
                 {"? untyped", "(void *) *800107B8"},
                 {"? opaque", "(struct declared_only *) @00000000"},
                 {"? row_pointer", "(int (*)[4]) @800107CC"},
                 {"? packed", "(struct all_at_zero ) @800107E0 {flag=1 (0x1),mode=6 (0x6)}"},
                 {"? both", both.c_str()}});
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ValueDisplayScript, ::testing::Bool(), ByteOrderName);

}  // namespace
}  // namespace melotax::test
