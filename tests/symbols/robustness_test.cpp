// Malformed descriptors and garbled expressions end in results or error
// codes, never in crashes or hangs.
#include <random>

#include <gtest/gtest.h>

#include "symbols/eval/evaluator.h"
#include "tests/symbols/sample_program.h"

namespace melotax {
namespace {

TEST(Robustness, RandomDescriptorsAreHandledSafely) {
  SymbolDb db(16);
  // The fixed seed makes each run build the same descriptors, so a failure can be repeated.
  std::mt19937 random(11);
  const uint8_t interesting[] = {131, 130, 133, 134, 136, 137,  144, 161, 162, 'z',
                                 'x', 'y', '|', '{', 'u', '\\', ']', 0,   255};
  std::vector<TypeIndex> types;
  for (int i = 0; i < 3000; ++i) {
    std::string d;
    // Lengths run from 0 to 23, so empty descriptors and ones cut off in the middle of a field
    // both occur.
    size_t length = random() % 24;
    for (size_t k = 0; k < length; ++k) {
      uint32_t r = random();
      if (r % 3 == 0) {
        d.push_back(char(interesting[r / 3 % sizeof interesting]));
      } else if (r % 3 == 1 && !types.empty()) {  // references to other (or the same) types
        // For an odd r the reference moves on to the next index, which may not be in types yet.
        // Its four bytes are stored low byte first.
        TypeIndex t = types[r / 3 % types.size()] + (r % 2);
        for (int b = 0; b < 4; ++b) d.push_back(char(t >> (8 * b)));
      } else {
        d.push_back(char(r >> 8));
      }
    }
    TypeIndex t = db.types.ReserveIndex();
    ASSERT_NE(t, 0u);
    db.types.SetDescriptor(t, db.pool.AddString(d));
    types.push_back(t);
  }
  // The queries start after the last descriptor is set, so references to later types can be
  // followed too. Results are ignored: the test is that each call returns, under both debug
  // formats.
  for (int format : {0, 1}) {
    db.settings.debugFormat = uint8_t(format);
    for (TypeIndex t : types) {
      db.types.SizeOf(t);
      db.types.TypeCast(t);
      db.types.Layout(t);
      db.types.IsUnsigned(t);
      db.types.Compatible(t, types[t % types.size()]);
      std::string name;
      db.types.EnumName(t, 0, name);
    }
  }
}

TEST(Robustness, SelfReferentialTypesEndTheirWalks) {
  SymbolDb db;
  TypeIndex t = db.types.ReserveIndex();
  // The array names itself as its element type, so working out its size leads back to the same
  // type. The walk must stop there and give 0.
  std::string array{char(desc::kArray), char(desc::kSize16), 0, 1};
  AppendTypeRef(array, t);
  db.types.SetDescriptor(t, db.pool.AddString(array));
  db.settings.debugFormat = 1;
  EXPECT_EQ(db.types.SizeOf(t), 0u);
  EXPECT_FALSE(db.types.TypeCast(t).empty());
  TypeIndex loop = db.types.ReserveIndex();
  // A descriptor that is just a type reference is a typedef. This one refers to itself and so
  // resolves to no type.
  std::string typedefLoop;
  AppendTypeRef(typedefLoop, loop);
  db.types.SetDescriptor(loop, db.pool.AddString(typedefLoop));
  EXPECT_EQ(db.types.Resolve(loop), kNoType);
}

TEST(Robustness, GarbledExpressionsGiveErrorCodes) {
  sample::SampleProgram p;
  Evaluator e(p.db, p.target);
  std::mt19937 random(5);
  const std::string alphabet = "0123456789abxgiptrsfl_.-+*/%&|^!~<>=?:,()[]'\\\"#$@ \t";
  // Whole words are mixed in because single characters would rarely form names, casts or calls.
  // The lowest bit of r chooses between the two lists and the remaining bits choose the entry.
  const char* words[] = {"gi",     "pt",   "pp->", ".x",   "arr", "(int *)",
                         "sizeof", "VAL(", "_PC",  "main", "'a'", "(struct point *)",
                         "str",    "++",   "--",   "0x",   "?0",  ".main.c:"};
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    size_t parts = random() % 12;
    for (size_t k = 0; k < parts; ++k) {
      uint32_t r = random();
      if (r % 2) {
        text += words[r / 2 % std::size(words)];
      } else {
        text += alphabet[r / 2 % alphabet.size()];
      }
    }
    ValueRecord v;
    uint16_t code = e.EvaluateExpression(v, p.target.registers[32], text, i % 2 == 0);
    // Garbled text may even be a valid expression, so 0 is accepted along with the four error
    // codes; another code fails and prints the text.
    EXPECT_TRUE(code == 0 || code == kEvalSyntax || code == kEvalSideEffect || code == kEvalFunctionName ||
                code == kEvalTableFull)
        << text;
    NumberResult r = e.EvaluateNumberArgument(text, i % 3 == 0);
    EXPECT_LE(r.consumed, text.size());
  }
}

}  // namespace
}  // namespace melotax
