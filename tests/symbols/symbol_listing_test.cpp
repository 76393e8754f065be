// Name patterns, the listings of the ? command, the pager and the X dumps.
#include "symbols/bindings/symbol_listing.h"

#include <gtest/gtest.h>

#include "kernel/screen/listing_pager.h"
#include "symbols/bindings/query_text.h"
#include "symbols/bindings/symbol_dump.h"
#include "symbols/bindings/wildcard.h"
#include "tests/symbols/sample_program.h"

namespace melotax {
namespace {

using sample::SampleProgram;

// The result column holds kNoMatch, kExactMatch or kWildcardMatch, so a row fixes which kind of
// match is reported as well as whether there is one.
struct WildcardCase {
  const char* pattern;
  const char* name;
  bool caseSensitive;
  int result;
};
// GoogleTest prints a parameter through this operator, so a failing row shows up as "ma? ~ mai"
// instead of a byte dump.
std::ostream& operator<<(std::ostream& out, const WildcardCase& c) { return out << c.pattern << " ~ " << c.name; }

class Wildcards : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, Match) {
  EXPECT_EQ(WildcardMatch(GetParam().pattern, GetParam().name, GetParam().caseSensitive), GetParam().result);
}

// '?' takes exactly one character, so "ma?" refuses "ma" and "*?" refuses the empty name, while
// '*' also takes nothing, which lets "m*n" match "mn". In "a*b*c" against "aXbYbc" the second star
// covers "Yb"; one more 'd' at the end of the name is left over and spoils the match. A pattern
// without wildcards that fits gives kExactMatch, even when only the case differs and case is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Wildcards,
    ::testing::Values(
        WildcardCase{"main", "main", true, kExactMatch}, WildcardCase{"main", "Main", true, kNoMatch},
        WildcardCase{"main", "Main", false, kExactMatch}, WildcardCase{"ma?", "mai", true, kWildcardMatch},
        WildcardCase{"ma??", "main", true, kWildcardMatch}, WildcardCase{"ma??", "mains", true, kNoMatch},
        WildcardCase{"ma?", "ma", true, kNoMatch}, WildcardCase{"m*n", "main", true, kWildcardMatch},
        WildcardCase{"m*n", "min", true, kWildcardMatch}, WildcardCase{"m*n", "mn", true, kWildcardMatch},
        WildcardCase{"m*n", "mine", true, kNoMatch}, WildcardCase{"*", "", true, kWildcardMatch},
        WildcardCase{"*", "anything", true, kWildcardMatch}, WildcardCase{"*?", "", true, kNoMatch},
        WildcardCase{"*?*", "x", true, kWildcardMatch}, WildcardCase{"a*b*c", "aXbYbc", true, kWildcardMatch},
        WildcardCase{"a*b*c", "aXbYbcd", true, kNoMatch}, WildcardCase{"*_t", "size_t", true, kWildcardMatch},
        WildcardCase{"", "x", true, kNoMatch}, WildcardCase{"ORD*", "orders_filled", false, kWildcardMatch}));

// The comma that counts is the last one outside brackets, parentheses and quotes: "a,b,c" gives 3,
// not 1. In "f(1,2),1000" the comma at 3 is nested, so 6 is the answer. The fourth text holds an
// escaped quote, which must not end the string; otherwise the comma at 4 would be taken instead of
// the one at 6.
TEST(QueryText, ScopeCommaOutsideBracketsAndQuotes) {
  EXPECT_EQ(FindScopeComma("a[1,2]"), std::nullopt);
  EXPECT_EQ(FindScopeComma("f(1,2),1000"), 6u);
  EXPECT_EQ(FindScopeComma("'a,b'"), std::nullopt);
  EXPECT_EQ(FindScopeComma("\"x\\\",\",5"), 6u);
  EXPECT_EQ(FindScopeComma("a,b,c"), 3u);
}

// Trailing blanks are accepted but an inner blank is not, and '[' or '^' may start a name.
// Wildcards make a text no plain name, as do a leading digit, an operator, a member dot and empty
// text.
TEST(QueryText, PlainNames) {
  for (const char* name : {"main", "_x1", "[abc", "^q", "gi  "}) EXPECT_TRUE(IsPlainName(name)) << name;
  for (const char* text : {"", "1x", "a+b", "ma?", "*", "a b", "pt.x"}) EXPECT_FALSE(IsPlainName(text)) << text;
}

// A listing over the sample program, each line break a '\n'.
struct Listing : SampleProgram {
  // Builds the whole chain of access, formatter and lister afresh over one sink, so the returned
  // text belongs to this call alone. The scope address is taken from registers[32]; a test moves
  // the scope by changing that register before the call.
  std::string List(std::string_view pattern, bool scopeIsPc = true, int mode = kListingNormal) {
    StringTextSink sink(1000);
    ValueAccess access(db, target);
    ValueFormatter formatter(db, target, access, sink);
    // The callback runs ahead of an entry, which is why the expected texts begin with a line break
    // and do not end with one. Returning false lets the listing go on.
    SymbolLister lister(db, target, access, formatter, sink, [&] {
      sink.Put("\n");
      return false;
    });
    lister.listingMode = mode;
    listed = lister.ListSymbolsByPattern(pattern, target.registers[32], scopeIsPc);
    return sink.Text();
  }
  // The count returned by the latest List call, overwritten by the next one, so check it before
  // listing again.
  uint32_t listed = 0;
};

TEST(SymbolListing, EmptyPatternListsTheBlockVariablesOnly) {
  Listing p;
  EXPECT_EQ(p.List(""),
            "\n(int ) x = 111 (0x6f)"
            "\n(int ) r = 4660 (0x1234)"
            "\n(int *) lp = *00008014");
  EXPECT_EQ(p.listed, 3u);
}

TEST(SymbolListing, StarListsBlocksStaticsAndGlobals) {
  Listing p;
  std::string text = p.List("*");
  // Position 0 shows that the block variables come first; the last check of this test puts the
  // static counter ahead of the global gi.
  EXPECT_EQ(text.find("\n(int ) x = 111"), 0u) << text;
  EXPECT_NE(text.find("\n(int ) counter = 99 (0x63)"), std::string::npos) << text;
  EXPECT_NE(text.find("\n(int ) gi = 300 (0x12c)"), std::string::npos) << text;
  EXPECT_NE(text.find("\n(struct point ) pt = @00008030 {x=5 (0x5),y=7 (0x7)}"), std::string::npos) << text;
  EXPECT_EQ(text.find("main ="), std::string::npos) << "functions have no size";
  EXPECT_EQ(text.find("untyped"), std::string::npos) << text;
  EXPECT_LT(text.find("counter"), text.find("gi ="));
}

TEST(SymbolListing, PatternSelectsNamesAndGlobalsNeedThePcScope) {
  Listing p;
  // The globals follow their addresses, not the alphabet: gi at 8000 comes before gc at 8004, and
  // gd at 8050 ends the list.
  EXPECT_EQ(p.List("g?"),
            "\n(int ) gi = 300 (0x12c)\n(char ) gc = 'A'     65 (0x41)\n(short ) gs = -2 (0xfffe)"
            "\n(uint ) gu = 4294967280 (0xfffffff0)\n(int *) gp = *00008010\n(int *) gq = *00008018"
            "\n(float ) gf = 0\n(double ) gd = 0");
  // When the scope does not come from the pc, the same pattern finds no globals, and the count
  // drops back to 0.
  EXPECT_EQ(p.List("g?", false), "");
  EXPECT_EQ(p.listed, 0u);
  EXPECT_EQ(p.List("x*"), "\n(int ) x = 111 (0x6f)");
}

// The backtrace form joins the arguments with commas, calls no line break and prints bare
// hexadecimal, so 'z' appears as 7a. Moving registers[32] to kFunc is what makes p0, p1 and p2 the
// variables in scope.
TEST(SymbolListing, BacktraceArgumentsOnOneLine) {
  Listing p;
  p.target.registers[32] = sample::kFunc;
  p.target.parameterSlots = true;
  p.target.argumentCount = 3;
  p.target.registers[4] = 7;
  p.target.registers[5] = 'z';
  EXPECT_EQ(p.List("", true, kListingBacktrace), "p0 = 7,p1 = 7a,p2 = 0");
}

// askContinue returns true to stop, so decline is passed through unchanged.
TEST(ListingPager, AsksEveryPageAndStopsWhenDeclined) {
  std::string events;
  bool decline = false;
  ListingPager pager(PagerHooks{
      .outputCopied = [] { return false; },
      .breakKey = [] { return false; },
      .askContinue =
          [&] {
            events += '?';
            return decline;
          },
      .paneHeight = [] { return 4u; },
      .lineBreak = [&] { events += '|'; },
      .stopped = [&] { events += '.'; },
  });
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(pager.Pause());
  // With a pane of 4 rows, calls 1 to 3 break the line and call 4 asks instead of breaking. After
  // an answer the next question comes on the third call, at 7, one break sooner than on the first
  // page.
  EXPECT_EQ(events, "|||?||?");
  decline = true;
  events.clear();
  // Reset starts a full first page again: three breaks come before the question.
  pager.Reset();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pager.Pause());
  EXPECT_TRUE(pager.Pause());
  EXPECT_TRUE(pager.Pause());  // the stop holds for the rest of the listing
  // The stopped hook writes a single '.', although Pause returned true twice.
  EXPECT_EQ(events, "|||?.");
}

// Ten calls go well past the 2 rows of the pane without a question. askContinue would answer
// "stop" here, so an unwanted question would fail the loop as well as the event text. The break
// key is still honoured, and no stopped hook is given for it.
TEST(ListingPager, CopiedOutputNeverAsksAndTheBreakKeyStops) {
  std::string events;
  bool breakKey = false;
  ListingPager pager(PagerHooks{
      .outputCopied = [] { return true; },
      .breakKey = [&] { return breakKey; },
      .askContinue =
          [&] {
            events += '?';
            return true;
          },
      .paneHeight = [] { return 2u; },
      .lineBreak = [&] { events += '|'; },
  });
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(pager.Pause());
  EXPECT_EQ(events, std::string(10, '|'));
  breakKey = true;
  EXPECT_TRUE(pager.Pause());
}

// One dump into a sink of its own. The callback writes one '\n' per line and lets the dump
// continue, so counting line breaks counts records.
std::string Dump(SampleProgram& p, std::string_view argument) {
  StringTextSink sink(1000);
  SymbolDumper dumper(p.db, sink, [&] {
    sink.Put("\n");
    return false;
  });
  dumper.Dump(argument);
  return sink.Text();
}

TEST(SymbolDump, GlobalsByPatternInAddressOrder) {
  SampleProgram p;
  EXPECT_EQ(Dump(p, "g?"),
            "\n00008000 gi\n00008004 gc\n00008006 gs\n00008008 gu\n00008020 gp\n00008024 gq\n00008048 gf"
            "\n00008050 gd");
  // The scoped form adds the type index in decimal and hexadecimal: 130 is 0x82, the index of int.
  EXPECT_EQ(Dump(p, "%%global%% gi"), "\n00008000 gi CHAIN=130(00000082)");
  std::string all = Dump(p, "");
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), int(p.db.globals.Count()));
  EXPECT_EQ(all.find("\n00001000 main"), 0u) << all;
}

TEST(SymbolDump, ScopeRecordsTypesAndLines) {
  SampleProgram p;
  // One line per scope record is expected. The c: column is the type index in hexadecimal, so x
  // shows 82 for int.
  std::string scopes = Dump(p, "%%LOCAL%%");
  EXPECT_EQ(scopes.find("\n   0 t:1        c:0        s:1000 n:"), 0u) << scopes;
  EXPECT_NE(scopes.find("\n   3        t:4 c:82       s:0    n:0     00000008 x\n"), std::string::npos) << scopes;
  EXPECT_NE(scopes.find("\n   8    t:ff    c:0        s:0    n:0     00000000 \n"), std::string::npos) << scopes;
  EXPECT_EQ(std::count(scopes.begin(), scopes.end(), '\n'), int(p.db.scopes.Count()));

  std::string types = Dump(p, "%%CHAIN%%");
  // Derived types are listed from index 0x200 on; the basic types below it are left out, as the
  // count against DerivedCount shows.
  EXPECT_EQ(types.find("\n00000200    "), 0u) << types;
  EXPECT_EQ(std::count(types.begin(), types.end(), '\n'), int(p.db.types.DerivedCount()));

  std::string lines = Dump(p, "%%line%%");
  EXPECT_EQ(lines, "\n MAIN.C\n\t00001000 10\n\t00001008 11\n\t00001010 12\n\t00001104 30\n\t00001108 31");
}

TEST(SymbolDump, StopsWhenThePagerSaysSo) {
  SampleProgram p;
  StringTextSink sink;
  int lines = 0;
  // The callback writes nothing, so entries run together. It returns true at its third call,
  // before the third symbol is printed, which leaves two symbols but a count of 3.
  SymbolDumper dumper(p.db, sink, [&] { return ++lines > 2; });
  dumper.Dump("*");
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(sink.Text(), "00001000 main00001100 func");
}

}  // namespace
}  // namespace melotax
