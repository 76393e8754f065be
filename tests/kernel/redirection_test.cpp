// The output copy of ">" and ">>" and the statement file of "<" at the level
// of their files: what the copy writes, how ">>" continues a file, and how a
// statement file's bytes reach the line editor.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "kernel/macro/output_copy.h"
#include "kernel/macro/statement_file.h"
#include "kernel/task/error_trap.h"
#include "tests/kernel/service_test_support.h"

namespace melotax {
namespace {

namespace fs = std::filesystem;

class RedirectionTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    directory_ = fs::temp_directory_path() /
                 ("melotax-redirect-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left behind.
    fs::remove_all(directory_);
    // Names of parameterized tests contain a slash, as in "DeliversItsLines/0", so more than one
    // directory level may have to be created.
    fs::create_directories(directory_);
  }
  void TearDown() override {
    // Both files are let go before their directory is removed. Dropping the copy instead of
    // closing it adds no further bytes.
    DropOutputCopy();
    CloseStatementFile();
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(directory_);
    ServiceTest::TearDown();
  }

  std::string Path(const char* name) const { return (directory_ / name).string(); }
  static std::string Read(const std::string& path) {
    // Binary mode keeps CR, LF and Ctrl+Z as they are on disk, since the tests compare exact
    // bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Runs body under a trap: the message a MacroError left (0 when none).
  static MessageId Failure(const std::function<void()>& body) {
    // Clears a message left earlier, which would otherwise be taken for a failure of body.
    KeyEvent.deferredError = 0;
    RunUnderErrorTrap(body);
    const std::uint16_t deferred = KeyEvent.deferredError;
    KeyEvent.deferredError = 0;
    // The deferred value is the message number plus one, which keeps 0 free for "none": a stored
    // 40 is returned as 39.
    return deferred == 0 ? 0 : static_cast<MessageId>(deferred - 1);
  }

  static std::string StatementFileBytes() {
    std::string out;
    // Needs an open file. The read that meets the end closes it, so the open state is tested after
    // each read and the value of that last read is discarded. A 0 is no character and is skipped.
    for (int ch = ReadStatementFileChar(); StatementFileOpen(); ch = ReadStatementFileChar())
      if (ch != 0) out.push_back(static_cast<char>(ch));
    return out;
  }

  fs::path directory_;
};

struct CopyCase {
  const char* name;
  std::string console;  // the characters the console printed
  std::string file;     // the copy file afterwards
};
// Prints a failing case by its name instead of its raw bytes. It must stay in the namespace of
// CopyCase, where the test library's lookup finds it.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyWriterTest : public RedirectionTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyWriterTest, KeepsWhatTheConsoleShows) {
  const std::string file = Path("copy.txt");
  ASSERT_EQ(Failure([&] { OpenOutputCopy(false, file.c_str()); }), 0);
  // One byte per call: the writer has to remember a lead byte until its trail byte comes.
  for (char ch : GetParam().console) LogChar(ch);
  CloseOutputCopy();
  // Closing adds the Ctrl+Z, so the cases leave it out of their expected text.
  EXPECT_EQ(Read(file), GetParam().file + "\x1A");
}

// In "\n?\bx" the line feed becomes CR LF, the backspace steps back onto the '?', and 'x' replaces
// it. After the lead byte 0x83 the 0x0A is a trail byte and gets no CR. Literals are split after
// "\x1B" because a following 'b' would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Bytes, CopyWriterTest,
                         ::testing::Values(CopyCase{"LineFeedsBecomeCrLf", "a\nb\n", "a\r\nb\r\n"},
                                           CopyCase{"CarriageReturnsAndControlsAreDropped",
                                                    "a\r\x01\x1B"
                                                    "b",
                                                    "ab"},
                                           CopyCase{"TabsStay", "a\tb", "a\tb"},
                                           CopyCase{"BackspaceOverwritesTheLastByte", "\n?\bx", "\r\nx"},
                                           CopyCase{"BackspaceNeverReachesBeforeTheCopy", "\b\bab", "ab"},
                                           // The trail byte 0x5C ('\') and one that looks like a LF stay whole.
                                           CopyCase{"DoubleByteCharactersStayWhole", "\x95\x5C\x83\x0A",
                                                    "\x95\x5C\x83\x0A"}));

// The first copy leaves "first", CR, LF and a Ctrl+Z at offset 7. Appending starts at that offset,
// so the mark is overwritten and only one remains, at the very end. The last open call ends the
// running copy without starting another.
TEST_F(RedirectionTest, AppendContinuesOverTheClosingCtrlZ) {
  const std::string file = Path("log.txt");
  OpenOutputCopy(false, file.c_str());
  LogText("first\n");
  OpenOutputCopy(true, file.c_str());  // closes the first copy with its Ctrl+Z
  LogText("second\n");
  OpenOutputCopy(false, "");
  EXPECT_FALSE(OutputCopyActive());
  EXPECT_EQ(Read(file), "first\r\nsecond\r\n\x1A");
}

// The last byte is an ordinary 't', so nothing is stepped over and the new text follows it.
TEST_F(RedirectionTest, AppendToAFileWithoutCtrlZKeepsAllItsBytes) {
  const std::string file = Path("notes.txt");
  Write(file, "kept");
  OpenOutputCopy(true, file.c_str());
  LogText("+");
  CloseOutputCopy();
  EXPECT_EQ(Read(file), "kept+\x1A");
}

TEST_F(RedirectionTest, AppendToAMissingFileCreatesIt) {
  const std::string file = Path("new.txt");
  OpenOutputCopy(true, file.c_str());
  LogText("x");
  CloseOutputCopy();
  EXPECT_EQ(Read(file), "x\x1A");
}

TEST_F(RedirectionTest, AFileThatCannotBeWrittenIsNeverEmptied) {
  // Permission bits do not stop the superuser, so the open would succeed and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes read-only files";
  const std::string file = Path("locked.txt");
  Write(file, "precious");
  fs::permissions(file, fs::perms::owner_read);
  // Reading the file is allowed and writing is not. The failure must come before anything is
  // truncated.
  EXPECT_EQ(Failure([&] { OpenOutputCopy(true, file.c_str()); }), MsgCannotCreate);
  EXPECT_FALSE(OutputCopyActive());
  EXPECT_EQ(Read(file), "precious");
}

TEST_F(RedirectionTest, ACopyThatCannotBeCreatedIsMessage39) {
  EXPECT_EQ(Failure([&] { OpenOutputCopy(false, Path("no/such/dir/f.txt").c_str()); }), MsgCannotCreate);
  EXPECT_FALSE(OutputCopyActive());
}

// The device can be opened but refuses each write for lack of space, so the error comes from
// LogText and not from the open. It has to surface within that call, and the copy is closed by
// then.
TEST_F(RedirectionTest, AFullDiskClosesTheCopyWithMessage40) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device here";
  ASSERT_EQ(Failure([] { OpenOutputCopy(false, "/dev/full"); }), 0);
  EXPECT_EQ(Failure([] { LogText("a line\n"); }), MsgDiskFull);
  EXPECT_FALSE(OutputCopyActive());
}

TEST_F(RedirectionTest, DroppingTheCopyWritesNothingMore) {
  const std::string file = Path("dropped.txt");
  OpenOutputCopy(false, file.c_str());
  LogText("text\n");
  DropOutputCopy();
  // The text is already on disk without a close, and the closing Ctrl+Z is missing, unlike after
  // CloseOutputCopy.
  EXPECT_EQ(Read(file), "text\r\n");
}

struct StatementFileCase {
  const char* name;
  std::string bytes;      // in the file
  std::string delivered;  // to the line editor
};
void PrintTo(const StatementFileCase& c, std::ostream* os) { *os << c.name; }

class StatementFileTest : public RedirectionTest, public ::testing::WithParamInterface<StatementFileCase> {};

TEST_P(StatementFileTest, DeliversItsLines) {
  const std::string file = Path("in.mcr");
  Write(file, GetParam().bytes);
  ASSERT_EQ(Failure([&] { OpenStatementFile(file.c_str()); }), 0);
  EXPECT_EQ(StatementFileBytes(), GetParam().delivered);
  EXPECT_FALSE(StatementFileOpen());
}

// A lone LF is delivered as CR, so "a\n\nb\n" gives "a\r\rb\r", while CR LF passes unchanged. An
// unfinished last line gets a CR of its own, as otherwise the editor would not see it end. The NUL
// case passes its length of 4, because a plain literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(Files, StatementFileTest,
                         ::testing::Values(StatementFileCase{"CrLf", "a\r\nb\r\n", "a\r\nb\r\n"},
                                           StatementFileCase{"LineFeedsAlone", "a\nb\n", "a\rb\r"},
                                           StatementFileCase{"EmptyLinesOfLineFeeds", "a\n\nb\n", "a\r\rb\r"},
                                           StatementFileCase{"CtrlZEndsTheFile",
                                                             "a\r\n\x1A"
                                                             "b\r\n",
                                                             "a\r\n"},
                                           StatementFileCase{"ALastLineWithoutItsEndStillRuns", "a\nb", "a\rb\r"},
                                           StatementFileCase{"NulBytesAreNoInput", std::string("a\0b\n", 4), "ab\r"},
                                           StatementFileCase{"EmptyFile", "", ""}));

TEST_F(RedirectionTest, AMissingStatementFileIsMessage35) {
  EXPECT_EQ(Failure([&] { OpenStatementFile(Path("missing.mcr").c_str()); }), MsgFileNotFound);
  EXPECT_FALSE(StatementFileOpen());
}

// One character is already consumed when the same name is opened again; 'a' must come a second
// time, so the old read position is not kept.
TEST_F(RedirectionTest, OpeningTheFileBeingReadStartsItAgainFromTheTop) {
  const std::string file = Path("self.mcr");
  Write(file, "ab\r\n");
  OpenStatementFile(file.c_str());
  EXPECT_EQ(ReadStatementFileChar(), 'a');
  OpenStatementFile(file.c_str());
  EXPECT_EQ(StatementFileBytes(), "ab\r\n");
}

TEST_F(RedirectionTest, WithoutANameNothingChanges) {
  const std::string file = Path("kept.mcr");
  Write(file, "ab\r\n");
  OpenStatementFile(file.c_str());
  // A blank name neither closes the current file nor raises an error.
  OpenStatementFile("  ");
  EXPECT_TRUE(StatementFileOpen());
  EXPECT_EQ(StatementFileBytes(), "ab\r\n");
}

}  // namespace
}  // namespace melotax
