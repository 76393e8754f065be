// melotax-script's code-pane dump marks the rows that carry a bar.
#include "tests/kernel/code_view_fixture.h"
#include "tools/melotax-script/screen_dump.h"

namespace melotax {
namespace {

TEST_F(CodeViewTest, ScriptDumpMarksPcBreakAndMarkerRows) {
  services.breakLines = {19};
  CodeWindowFocus = 1;
  ShowSource("main.c", 20);
  CodeCursor.screenRow = kTop;
  ShowCurrentLineBar();
  HighlightRow(kTop + 4, AttrMarkerBar);
  EXPECT_EQ(DumpCodeRowsWithMarks(kTop, kTop + 5),
            "C 0018|main line 18\n"
            "B 0019|main line 19\n"
            "P 0020|main line 20\n"
            "  0021|main line 21\n"
            "M 0022|main line 22\n");
}

}  // namespace
}  // namespace melotax
