// Each debug-format reader loads the gallery program, written in its
// format, in both byte orders, and builds the same symbols, types, lines
// and scopes.
#include <gtest/gtest.h>

#include "symbols/bindings/load_detail_text.h"
#include "tests/symbols/dwarf_fixture.h"
#include "tests/symbols/formats/gallery_checks.h"
#include "tests/symbols/formats/gallery_files.h"
#include "tests/symbols/formats/gallery_program.h"

namespace melotax::testing::formats {
namespace {

struct Case {
  Format format;
  bool little;
};

// The format's numeric value picks the name, so the list has to follow the order of the Format
// enumerators, and a new format needs an entry here before it can be a case. A little-endian COFF
// case whose format has the value 0 becomes "CoffLittle".
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  static const char* kNames[] = {"Coff", "Ecoff", "Dwarf1", "Vdebug"};
  return std::string(kNames[int(info.param.format)]) + (info.param.little ? "Little" : "Big");
}

class GalleryLoad : public ::testing::TestWithParam<Case> {
 protected:
  // ASSERT_TRUE needs a function that returns void, so the result stays in run for the tests to
  // read instead of being returned.
  void Load() {
    run.Load(GalleryFile(GetParam().format, GetParam().little), GetParam().little, true,
             ToolchainFor(GetParam().format));
    ASSERT_TRUE(run.result.Ok()) << LoadDetailText(run.result, false);
  }
  LoadRun run;
};

TEST_P(GalleryLoad, BuildsTheProgramsSymbolsTypesLinesAndScopes) {
  Load();
  CheckGallery(run.db);
  EXPECT_EQ(run.stepMode, 2);
  EXPECT_EQ(run.target.pc, gallery::kStart);
  // The counter holds 7 in a four-byte word. Its lowest byte comes first in a little-endian target
  // and last, at offset 3, in a big-endian one.
  EXPECT_EQ(run.target.memory.at(gallery::kCounter + (GetParam().little ? 0 : 3)), 7);
}

INSTANTIATE_TEST_SUITE_P(Formats, GalleryLoad,
                         ::testing::Values(Case{Format::Coff, false}, Case{Format::Coff, true},
                                           Case{Format::Ecoff, false}, Case{Format::Ecoff, true},
                                           Case{Format::Dwarf1, false}, Case{Format::Dwarf1, true},
                                           Case{Format::Vdebug, false}, Case{Format::Vdebug, true}),
                         CaseName);

}  // namespace
}  // namespace melotax::testing::formats
