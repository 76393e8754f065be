// Values of a compiled program's variables, formatted by the types its DWARF
// information gives them: the program's initial data as the loader wrote it,
// changed through C assignments.
#include <map>

#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "symbols/eval/evaluator.h"
#include "symbols/eval/value_format.h"
#include "symbols/readers/load_object.h"
#include "tests/support/program_paths.h"
#include "tests/symbols/fake_load_target.h"

namespace melotax {
namespace {

// The loader's writes as target memory for the evaluator.
class LoadedMemory : public EvalEnvironment {
 public:
  explicit LoadedMemory(testing::FakeLoadTarget& loaded) : memory(&loaded.memory) {}
  bool ReadTarget(uint32_t address, uint8_t* out, uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) out[i] = (*memory)[address + i];  // unwritten bytes read as 0
    return true;
  }
  bool WriteTarget(uint32_t address, const uint8_t* data, uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) (*memory)[address + i] = data[i];
    return true;
  }
  uint32_t ReadRegister(unsigned) override { return 0; }
  void WriteRegister(unsigned, uint32_t) override {}
  unsigned Radix() override { return 16; }

  std::map<uint32_t, uint8_t>* memory;
};

class LoadedFormat : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    db.settings.targetLittleEndian = GetParam();
    LoadContext ctx(db, loaded);
    LoadResult result = LoadObjectFile(ctx, test::MipsProgram("shapes", GetParam()), true);
    ASSERT_TRUE(result.Ok()) << LoadDetailText(result, false);
    db.SortSymbolIndex();
    ASSERT_TRUE(db.globals.LookupAddress("main", scope));
  }

  // The expression's value as the ? command shows it ("!" when it does not evaluate).
  std::string Show(const char* expression, bool assign = false) {
    ValueRecord v;
    if (evaluator.EvaluateExpression(v, scope, expression, assign) != kEvalOk) return "!";
    StringTextSink sink(1000);
    ValueFormatter formatter(db, memory, evaluator.Access(), sink);
    formatter.FormatValue(v, FormatMode::Full);
    return sink.Text();
  }

  SymbolDb db{8};
  uint32_t scope = 0;  // the statics of the program's unit are visible from main
  testing::FakeLoadTarget loaded;
  LoadedMemory memory{loaded};
  Evaluator evaluator{db, memory};
};

TEST_P(LoadedFormat, InitialData) {
  EXPECT_EQ(Show("current"), "GREEN  (5)");
  std::string names = Show("names");
  EXPECT_EQ(names[0], '@') << names;
  EXPECT_NE(names.find(" \"one\",*"), std::string::npos) << names;
  EXPECT_NE(names.find(" \"two\"}"), std::string::npos) << names;
  EXPECT_EQ(Show("grid[2][3][1]"), "0 (0x0)");
  EXPECT_EQ(Show("total_weight"), "0 (0x0)");
}

struct Assigned {
  const char* assignment;
  const char* expression;
  const char* text;
};

TEST_P(LoadedFormat, AssignedValuesReadBackByType) {
  const Assigned cases[] = {
      {"current = -1", "current", "RED  (-1)"},
      {"current = 70000", "current", "BLUE  (70000)"},
      {"current = 6", "current", " (6)"},
      {"nodes[1].flags.level = -3", "nodes[1].flags.level", "-3 (0xfffffffd)"},
      {"nodes[1].flags.mode = 5", "nodes[1].flags.mode", "5 (0x5)"},
      {"nodes[1].flags.middle = 300", "nodes[1].flags.middle", "300 (0x12c)"},
      {"nodes[1].flags.small = 3", "nodes[1].flags.small", "'\\x03'   3 (0x3)"},
      {"nodes[1].flags.tag = 'q'", "nodes[1].flags.tag", "'q'    113 (0x71)"},
      {"nodes[1].where.x = -2", "nodes[1].where", "{x=-2 (0xfffe),y=0 (0x0)}"},
      {"nodes[1].value.whole = 0x41424344", "nodes[1].value.bytes[0]",
       GetParam() ? "'D'     68 (0x44)" : "'A'     65 (0x41)"},
      {"grid[1][2][1] = 9", "grid[1][2]", "{0 (0x0),9 (0x9)}"},
  };
  for (const Assigned& c : cases) {
    ASSERT_NE(Show(c.assignment, true), "!") << c.assignment;
    std::string text = Show(c.expression);
    if (text.size() > 9 && text[0] == '@') text.erase(0, 10);  // the aggregate's address
    EXPECT_EQ(text, c.text) << c.assignment;
  }
  // The other fields of the bit-field word are left as they were.
  EXPECT_EQ(Show("nodes[1].flags.level"), "-3 (0xfffffffd)");
  EXPECT_EQ(Show("nodes[1].flags.ready"), "0 (0x0)");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, LoadedFormat, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Little" : "Big"; });

}  // namespace
}  // namespace melotax
