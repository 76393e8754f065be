// Finding source files, reading their lines and the ring of shown lines.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "symbols/source/source_line_ring.h"
#include "symbols/source/source_reader.h"
#include "symbols/source/source_search.h"

namespace melotax {
namespace {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    path_ = fs::temp_directory_path() /
            ("melotax-src-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() { fs::remove_all(path_); }
  std::string Dir(const std::string& sub = "") const {
    fs::path p = sub.empty() ? path_ : path_ / sub;
    fs::create_directories(p);
    return p.string() + "/";
  }
  void Write(const std::string& relative, const std::string& bytes) const {
    fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

 private:
  fs::path path_;
};

std::string ReadAll(std::FILE* file) {
  std::string text;
  if (file == nullptr) return "<none>";
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(file);
  return text;
}

// --- search path --------------------------------------------------------

TEST(SearchPath, DirectoriesGetASeparatorAndEmptyEntriesStayEmpty) {
  SearchPath path("  one;two/; ;c:\r\nthree\\");
  std::vector<std::string> dirs;
  while (auto dir = path.Next()) dirs.push_back(*dir);
  const char sep = static_cast<char>(fs::path::preferred_separator);
  EXPECT_EQ(dirs, (std::vector<std::string>{std::string("one") + sep, "two/", "", "c:", "three\\"}));
}

TEST(SearchPath, StartupTextStandsForQvsrc) {
  ::setenv("QVSRC", "from-environment", 1);
  EXPECT_EQ(GetEnvValue("qvsrc", std::string("given")).value(), "given");
  EXPECT_EQ(GetEnvValue("QVSRC", std::nullopt).value(), "from-environment");
  ::unsetenv("QVSRC");
  EXPECT_FALSE(GetEnvValue("QVSRC", std::nullopt).has_value());
}

// Where a name is found: the program's directory first, then the QVSRC
// directories in order; the name as given when no program is loaded.
TEST(SourceLocator, ResolutionOrder) {
  ScratchDir scratch;
  scratch.Write("prog/a.c", "prog a");
  scratch.Write("src1/b.c", "src1 b");
  scratch.Write("src2/b.c", "src2 b");
  scratch.Write("src2/a.c", "src2 a");
  scratch.Write("src2/sub/c.c", "src2 c");
  scratch.Write("src2/d.c", "src2 d");
  const std::string qvsrc = scratch.Dir("src1") + ";;" + scratch.Dir("src2");
  struct Case {
    const char* name;
    std::string programDir;
    bool tailOnly;
    std::string expected;
  } cases[] = {
      {"a.c", scratch.Dir("prog"), false, "prog a"},  // the program's directory wins
      {"a.c", scratch.Dir("prog").substr(0, scratch.Dir("prog").size() - 1), false, "prog a"},  // without its separator
      {"b.c", scratch.Dir("prog"), false, "src1 b"},  // first QVSRC directory that has it
      {"a.c", "", false, "src2 a"},                   // no program: as given, then QVSRC
      {"sub/c.c", "", false, "src2 c"},               // relative names keep their folders
      {"/nowhere/d.c", "", false, "<none>"},          // not found anywhere
      {"/nowhere/d.c", "", true, "src2 d"},           // only the last part on the path
      {"missing.c", scratch.Dir("prog"), false, "<none>"},
  };
  for (const Case& c : cases) {
    SourceLocator locator;
    locator.settings = {c.programDir, qvsrc, c.tailOnly};
    EXPECT_EQ(ReadAll(locator.Open(c.name)), c.expected) << c.name;
  }
}

TEST(SourceLocator, RemembersFoundAndMissingNames) {
  ScratchDir scratch;
  scratch.Write("src/b.c", "first");
  SourceLocator locator;
  locator.settings.startupText = scratch.Dir("src");
  EXPECT_EQ(ReadAll(locator.Open("b.c")), "first");
  EXPECT_EQ(locator.RememberedPath("b.c"), scratch.Dir("src") + "b.c");
  // A remembered path is used even when the search path changes.
  locator.settings.startupText = "";
  EXPECT_EQ(ReadAll(locator.Open("b.c")), "first");

  // A name found nowhere fails at once afterwards, even once it appears.
  EXPECT_EQ(locator.Open("late.c"), nullptr);
  scratch.Write("src/late.c", "late");
  locator.settings.startupText = scratch.Dir("src");
  EXPECT_EQ(locator.Open("late.c"), nullptr);
  locator.Forget();
  EXPECT_EQ(ReadAll(locator.Open("late.c")), "late");
}

TEST(SourceLocator, RemembersEightNamesAndReplacesTheLeastUsed) {
  ScratchDir scratch;
  SourceLocator locator;
  locator.settings.startupText = scratch.Dir("src");
  for (int i = 0; i < 9; ++i) scratch.Write("src/f" + std::to_string(i) + ".c", std::to_string(i));
  for (int i = 0; i < 8; ++i) {
    const std::string name = "f" + std::to_string(i) + ".c";
    for (int use = 0; use <= i; ++use) ReadAll(locator.Open(name));  // f0 used least
  }
  ReadAll(locator.Open("f8.c"));
  EXPECT_EQ(locator.RememberedPath("f0.c"), "");
  EXPECT_NE(locator.RememberedPath("f1.c"), "");
  EXPECT_NE(locator.RememberedPath("f8.c"), "");
}

// --- tab expansion ------------------------------------------------------

TEST(ExpandTabs, Table) {
  struct Case {
    std::string text;
    std::uint32_t width;
    std::string expected;
  } cases[] = {
      {"\tx", 8, "   x"},             // column 5: three blanks
      {"abc\tx", 8, "abc        x"},  // column 8: eight
      {"\t", 4, "   "},               // column 5, width 4: to 8
      {"ab\t", 1, "ab "},             // at least one blank
      {"\t", 0, "   "},               // width 0 counts as 8
      {"a\tb\tc", 16, std::string("a") + std::string(10, ' ') + "b" + std::string(15, ' ') + "c"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandTabs(c.text, c.width), c.expected) << c.width;
  EXPECT_EQ(ExpandTabs(std::string(1020, 'x') + "\t\t", 8).size(), kSourceLineMax);
}

// --- the line reader ----------------------------------------------------

class FakeIndex final : public SourceIndex {
 public:
  std::uint32_t highestLine = 0;
  std::map<std::uint32_t, std::uint32_t> slots;
  int slotReads = 0;
  std::uint32_t FindModule(std::string_view) override { return highestLine != 0 ? 1 : 0; }
  std::uint32_t HighestLine(std::uint32_t) override { return highestLine; }
  std::uint32_t OffsetSlot(std::uint32_t, std::uint32_t slot) override {
    ++slotReads;
    auto it = slots.find(slot);
    return it == slots.end() ? 0 : it->second;
  }
  void SetOffsetSlot(std::uint32_t, std::uint32_t slot, std::uint32_t offset) override {
    if (slot < highestLine / 20) slots[slot] = offset;
  }
};

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

class SourceReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { locator.settings.loadedProgramDir = scratch.Dir(); }
  std::string Text(const std::string& file, std::uint32_t line) {
    auto text = reader.Line(file, line);
    return text ? text->text + (text->endsFile ? "[EOF]" : "") : "<none>";
  }
  ScratchDir scratch;
  SourceLocator locator;
  FakeIndex index;
  SourceReader reader{locator, index};
};

TEST_F(SourceReaderTest, LineEndingsAndFileEnds) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;  // from line 1 until the first <none>
    std::uint32_t lastLine;
  } cases[] = {
      {"a\nb\n", {"a", "b", "<none>"}, 2},
      {"a\r\nb", {"a", "b[EOF]"}, 2},  // no line feed at the end
      {"a\nb\x1A"
       "c\nd\n",
       {"a", "b[EOF]"},
       2},                                        // Ctrl+Z ends the file
      {"a\rjunk\nb\n", {"a", "b", "<none>"}, 2},  // after a CR, up to the line feed
      {"", {"<none>"}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "f" + std::to_string(n++) + ".c";
    scratch.Write(name, c.bytes);
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(Text(name, static_cast<std::uint32_t>(i + 1)), c.lines[i]) << name << " line " << i + 1;
    EXPECT_EQ(reader.LastLine(), c.lastLine) << name;
  }
}

TEST_F(SourceReaderTest, ALastLineWithoutLineFeedCountsWhenPassedOver) {
  scratch.Write("n.c", "a\nb");
  EXPECT_EQ(Text("n.c", 3), "<none>");
  EXPECT_EQ(reader.LastLine(), 2u);
  EXPECT_EQ(Text("n.c", 2), "b[EOF]");
  EXPECT_EQ(Text("n.c", 2), "b[EOF]");  // again, after the end was reached
}

TEST_F(SourceReaderTest, LongLinesKeepTheirFirst1023Characters) {
  scratch.Write("long.c", std::string(2000, 'x') + "\nnext\n");
  EXPECT_EQ(Text("long.c", 1), std::string(1023, 'x'));
  EXPECT_EQ(Text("long.c", 2), "next");
}

TEST_F(SourceReaderTest, OffsetsOfEvery20thLineAreRecordedAndUsed) {
  const std::string text = NumberedLines(100);
  scratch.Write("m.c", text);
  index.highestLine = 99;  // offsets kept below line 80
  EXPECT_EQ(Text("m.c", 45), "line 45");
  // Slot j holds the start of line 20(j+1) counted from 0: lines 21 and 41 from 1.
  EXPECT_EQ(index.slots,
            (std::map<std::uint32_t, std::uint32_t>{{0, static_cast<std::uint32_t>(text.find("line 21\n"))},
                                                    {1, static_cast<std::uint32_t>(text.find("line 41\n"))}}));
  // Going back seeks to the nearest recorded line below.
  EXPECT_EQ(Text("m.c", 3), "line 3");
  EXPECT_EQ(Text("m.c", 44), "line 44");
  EXPECT_EQ(Text("m.c", 99), "line 99");
  EXPECT_EQ(index.slots.size(), 3u);  // line 61; 81 lies beyond the indexed range
  EXPECT_EQ(Text("m.c", 101), "<none>");
  EXPECT_EQ(reader.LastLine(), 100u);
  EXPECT_FALSE(reader.Changed());
}

TEST_F(SourceReaderTest, MissingFileShowsEmptyLinesUpToTheIndexedRange) {
  index.highestLine = 45;  // indexed range 40, + 9 for a missing file
  EXPECT_EQ(Text("gone.c", 1), "");
  EXPECT_EQ(Text("gone.c", 49), "");
  EXPECT_TRUE(reader.Missing());
  EXPECT_EQ(Text("gone.c", 50), "<none>");
  EXPECT_EQ(reader.LastLine(), 49u);
}

// A file edited or deleted after the program was loaded shows what it still
// has, says so, and never reads past its end.
TEST_F(SourceReaderTest, FileChangedSinceTheLoad) {
  index.highestLine = 99;
  scratch.Write("m.c", NumberedLines(100));
  EXPECT_EQ(Text("m.c", 65), "line 65");
  reader.Close();
  scratch.Write("m.c", std::string(7, '#') + NumberedLines(30));  // offsets now point mid-line or past the end
  EXPECT_EQ(Text("m.c", 50), "<none>");
  EXPECT_TRUE(reader.Changed());
  EXPECT_EQ(reader.LastLine(), 30u);
  EXPECT_EQ(Text("m.c", 21), "line 21");
}

TEST_F(SourceReaderTest, FileVanishedSinceTheLoad) {
  index.highestLine = 30;
  scratch.Write("v.c", NumberedLines(30));
  EXPECT_EQ(Text("v.c", 2), "line 2");
  reader.Reset();
  std::filesystem::remove(scratch.Dir() + "v.c");
  EXPECT_EQ(Text("v.c", 2), "");
  EXPECT_TRUE(reader.Missing());
}

TEST_F(SourceReaderTest, ReadToEndLearnsTheLastLine) {
  scratch.Write("e.c", NumberedLines(57));
  EXPECT_EQ(reader.ReadToEnd("e.c"), 57u);
  EXPECT_EQ(Text("e.c", 57), "line 57");
}

TEST_F(SourceReaderTest, TabsExpandWithTheReadersWidth) {
  scratch.Write("t.c", "\tx\n");
  reader.tabWidth = 4;
  EXPECT_EQ(Text("t.c", 1), "   x");
}

// --- the line ring ------------------------------------------------------

TEST(SourceLineRing, KeepsTheLast155ConsecutiveLines) {
  SourceLineRing ring;
  for (std::uint32_t line = 1; line <= 156; ++line) ring.Put(line, "t" + std::to_string(line));
  EXPECT_EQ(ring.Get(1), nullptr);
  EXPECT_EQ(ring.Get(10)->c_str(), std::string("t10"));
  EXPECT_EQ(*ring.Get(156), "t156");
  ring.Put(500, "t500");  // not next to the held lines: restarts
  EXPECT_EQ(ring.Get(10), nullptr);
  EXPECT_EQ(*ring.Get(500), "t500");
}

TEST(SourceLineRing, PrependsTheLineAboveAndDropsTheFarEnd) {
  SourceLineRing ring;
  for (std::uint32_t line = 200; line < 355; ++line) ring.Put(line, std::to_string(line));
  ring.Put(199, "199");
  EXPECT_EQ(*ring.Get(199), "199");
  EXPECT_EQ(*ring.Get(353), "353");
  EXPECT_EQ(ring.Get(354), nullptr);
  ring.Put(250, "changed");  // held already: ignored
  EXPECT_EQ(*ring.Get(250), "250");
  ring.UseFile("a.c");
  EXPECT_EQ(ring.Get(250), nullptr);
}

}  // namespace
}  // namespace melotax

namespace melotax {
namespace {

// The lines of a file as a plain reading sees them: up to LF, a CR ending
// the text, Ctrl+Z ending the file.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string current;
  bool inText = true, any = false;
  for (char c : bytes) {
    if (c == '\x1A') break;
    any = true;
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
      inText = true;
      any = false;
    } else if (c == '\r') {
      inText = false;
    } else if (inText) {
      current.push_back(c);
    }
  }
  if (any) lines.push_back(current);
  return lines;
}

// Random files read in random order give the same lines as a plain reading,
// with offsets recorded on the way.
TEST_F(SourceReaderTest, RandomAccessMatchesAPlainReading) {
  std::mt19937 random(7);
  const char alphabet[] = "ab \r\n\n\n\x1A";
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    const int size = static_cast<int>(random() % 3000);
    for (int i = 0; i < size; ++i) bytes.push_back(alphabet[random() % (round % 4 == 0 ? 8 : 7)]);
    const std::string name = "r" + std::to_string(round) + ".c";
    scratch.Write(name, bytes);
    const std::vector<std::string> lines = ReferenceLines(bytes);
    index.highestLine = static_cast<std::uint32_t>(lines.size() + random() % 40);
    index.slots.clear();
    reader.Reset();
    for (int request = 0; request < 200; ++request) {
      const auto line = static_cast<std::uint32_t>(1 + random() % (lines.size() + 3));
      const auto text = reader.Line(name, line);
      if (line <= lines.size()) {
        ASSERT_TRUE(text.has_value()) << name << " line " << line;
        EXPECT_EQ(text->text, lines[line - 1]) << name << " line " << line;
      } else {
        EXPECT_FALSE(text.has_value()) << name << " line " << line;
      }
    }
  }
}

}  // namespace
}  // namespace melotax
