// The ?, VAL and X commands typed into melotax-script after loading the demo
// program into the simulated board.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

class QueryScript : public BoardTest {
 protected:
  // The command pane's text (UTF-8) after the demo's load and the keys.
  std::string Run(const std::string& keys) {
    // The load's own messages come first in the output, so the tests cut it with From or search
    // within it.
    return board().RunScript("L " + MipsProgram("demo") + "\n" + keys).output;
  }
};

TEST_F(QueryScript, ValuesOfGlobalsAssignmentAndPatterns) {
  // The order of the commands matters: VAL stores 12, the assignment typed after ? is refused, and
  // the later lines must therefore still show 12.
  const std::string out =
      Run("? orders_filled\n"
          "VAL orders_filled=12\n"
          "? orders_filled\n"
          "? orders_filled=1\n"
          "? orders_*\n"
          "? *\n"
          "? nosuch\n"
          "? no*such\n"
          "? stock.count,main\n"
          "? stock.count,nosuch\n"
          "? todays_orders[1],main\n"
          "X orders*\n"
          "X nomatch*\n"
          "X %%global%% orders_fille?\n");
  // A plain unknown name and a pattern without a match give different messages for ?, while X
  // prints nothing for such a pattern. The name after the comma picks the function whose variables
  // are visible, and an unknown one is reported as a wrong address. A pointer to characters shows
  // its address as well as its text.
  EXPECT_EQ(From(out, ">? orders_filled"),
            ">? orders_filled\n"
            "(int ) 0 (0x0)\n"
            ">VAL orders_filled=12\n"
            "(int ) 12 (0xc)\n"
            ">? orders_filled\n"
            "(int ) 12 (0xc)\n"
            ">? orders_filled=1\n"
            " 副作用のある演算子は使用できません\n"
            ">? orders_*\n"
            "(int ) orders_filled = 12 (0xc)\n"
            ">? *\n"
            "(int ) orders_filled = 12 (0xc)\n"
            ">? nosuch\n"
            " Ｃの式計算エラー\n"
            ">? no*such\n"
            " Ｃの変数が見つかりません\n"
            ">? stock.count,main\n"
            "(int ) 0 (0x0)\n"
            ">? stock.count,nosuch\n"
            " アドレス指定が誤りです\n"
            ">? todays_orders[1],main\n"
            "(struct order ) @80011108 {item_name=*800110E8 \"pear\",quantity=12 (0xc)}\n"
            ">X orders*\n"
            "800112c0 orders_filled\n"
            ">X nomatch*\n"
            ">X %%global%% orders_fille?\n"
            "800112c0 orders_filled CHAIN=610(00000262)\n"
            ">\n");
}

TEST_F(QueryScript, ValuesTheProgramComputed) {
  // Stopped at the third order: the first two were filled from the stock.
  const std::string out = Run("BP take_order,3\nG,/W\n? orders_filled\n? stock.count,main\n? stock.items[0],main\n");
  // stock.count was 0 right after the load and is 3 here, so these values come from the running
  // program and not from its initial data. The name array is printed to its full 16 characters,
  // five letters and eleven zero bytes.
  EXPECT_EQ(From(out, ">? orders_filled"),
            ">? orders_filled\n"
            "(int ) 2 (0x2)\n"
            ">? stock.count,main\n"
            "(int ) 3 (0x3)\n"
            ">? stock.items[0],main\n"
            "(struct item ) @800111F0 {name=\"apple\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\",price=45 (0x2d),"
            "quantity=17 (0x11)}\n"
            ">\n");
}

TEST_F(QueryScript, LongDumpsWaitForAKeyAfterAPaneful) {
  const std::string out = Run("X %%LINE%%\n");
  EXPECT_NE(out.find(" START.S\n        80010000 10\n        80010008 11\n"), std::string::npos) << out;
  // The prompt offers Ctrl-C to break off the dump and another key to go on.
  EXPECT_NE(out.find("中断：＾Ｃキー，継続：その他のキー"), std::string::npos) << out;
}

}  // namespace
}  // namespace melotax::test
