// The V command over a fake code window and symbol database.
#include "debug/code/source_view_command.h"

#include <gtest/gtest.h>

namespace melotax {
namespace {

// The fake answers VCommand from public fields that a test sets beforehand, and records what the
// command did in steppingEntered, ensured and shown. VCommand takes the argument text and the
// view, and returns nothing on success or the message to report. With a location, the path under
// test runs from ParseLocation through EnsureModule to ShowSourceAt, and a failure at any of these
// leaves shown empty.
class FakeSourceView : public SourceViewTarget {
 public:
  bool sourceView = false;
  bool lineInformation = true;
  bool steppingEntered = false;
  std::optional<SourceSpot> lastShown = SourceSpot{"MAIN.C", 40};
  FileResult fileResult = FileResult::Known;
  bool showWorks = true;
  std::vector<std::string> ensured;
  std::optional<SourceSpot> shown;

  bool InSourceView() const override { return sourceView; }
  bool HasLineInformation() const override { return lineInformation; }
  void EnterSourceStepping() override { steppingEntered = true; }
  std::optional<SourceSpot> LastShownLine() override { return lastShown; }
  std::optional<SourceSpot> ParseLocation(std::string_view text) override {
    if (text == "main") return SourceSpot{"MAIN.C", 12};
    if (text == "report.c#7") return SourceSpot{"report.c", 7};
    return std::nullopt;
  }
  FileResult EnsureModule(const std::string& file) override {
    ensured.push_back(file);
    return fileResult;
  }
  bool ShowSourceAt(const SourceSpot& spot) override {
    // A failed show records nothing, so shown stands for success only.
    if (showWorks) shown = spot;
    return showWorks;
  }
};

TEST(VCommandTest, WithoutLocationSwitchesToSourceSteppingOnlyWithLineInformation) {
  FakeSourceView view;
  EXPECT_EQ(VCommand("", view), std::nullopt);
  EXPECT_TRUE(view.steppingEntered);
  EXPECT_FALSE(view.shown);

  FakeSourceView bare;
  bare.lineInformation = false;
  // A dot between blanks counts as no location, the same as empty text.
  EXPECT_EQ(VCommand(" . ", bare), DebugMessage::ValueError);
  EXPECT_FALSE(bare.steppingEntered);
}

TEST(VCommandTest, WithoutLocationInSourceViewRedrawsFromThePanesLastLine) {
  FakeSourceView view;
  view.sourceView = true;
  EXPECT_EQ(VCommand(".", view), std::nullopt);
  ASSERT_TRUE(view.shown);
  EXPECT_EQ(view.shown->file, "MAIN.C");
  EXPECT_EQ(view.shown->line, 40u);
  EXPECT_FALSE(view.steppingEntered);
}

TEST(VCommandTest, LocationsAreShownAfterTheirFileHasAModule) {
  struct Case {
    const char* args;
    const char* file;
    std::uint32_t line;
  };
  // The fake's ParseLocation matches whole strings, so " main" and ". main" succeed only if the
  // blank and the dot are taken off first.
  for (const Case c : {Case{" main", "MAIN.C", 12}, Case{"report.c#7", "report.c", 7}, Case{". main", "MAIN.C", 12}}) {
    // A fresh view for each case, because ensured keeps growing and must hold exactly one file
    // name below.
    FakeSourceView view;
    EXPECT_EQ(VCommand(c.args, view), std::nullopt) << c.args;
    ASSERT_TRUE(view.shown) << c.args;
    EXPECT_EQ(view.shown->file, c.file);
    EXPECT_EQ(view.shown->line, c.line);
    EXPECT_EQ(view.ensured, std::vector<std::string>{c.file});
  }
}

TEST(VCommandTest, FailuresReportTheirMessageAndShowNothing) {
  struct Case {
    const char* args;
    SourceViewTarget::FileResult file;
    bool showWorks;
    DebugMessage message;
  };
  // Each row fails at a later point than the parse, except the first, whose name the fake does not
  // know. The last row gets past the module and fails in ShowSourceAt.
  for (const Case c : {Case{"nosuch", SourceViewTarget::FileResult::Known, true, DebugMessage::ValueError},
                       Case{"main", SourceViewTarget::FileResult::CannotOpen, true, DebugMessage::CannotOpenFile},
                       Case{"main", SourceViewTarget::FileResult::AreaFull, true, DebugMessage::SymbolAreaFull},
                       Case{"main", SourceViewTarget::FileResult::Known, false, DebugMessage::ValueError}}) {
    FakeSourceView view;
    view.fileResult = c.file;
    view.showWorks = c.showWorks;
    EXPECT_EQ(VCommand(c.args, view), c.message) << c.args;
    EXPECT_FALSE(view.shown);
  }
}

}  // namespace
}  // namespace melotax
