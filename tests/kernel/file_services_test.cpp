/*
 * Checks file access by names written in any case and with either slash, even where the file
 * system tells case apart. Each part of a path is matched against what is on disk, and open,
 * create, rename, delete and the work directory all have to reach the same file or folder this
 * way. Files are then used through positive handles. The remaining tests cover zero-filled memory
 * blocks, lap times on a clock the test sets, hexadecimal output and full path names.
 */
#include "kernel/services/file_services.h"

#include <fstream>
#include <string>

#include "kernel/macro/arguments.h"
#include "tests/kernel/service_test_support.h"

namespace melotax {
namespace {

namespace fs = std::filesystem;

// A scratch directory with a few files whose names are not upper case.
class FileServicesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // Each test gets a directory of its own. The name of a parameterised test contains a slash, as
    // in /0, so the directories above it have to be created too.
    root_ = fs::temp_directory_path() /
            ("melotax-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left behind.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Sub" / "deep");
    Write(root_ / "init.mcr", "DB 0\n");
    Write(root_ / "Sub" / "deep" / "Data.Bin", "0123456789");
  }
  void TearDown() override {
    fs::remove_all(root_);
    ServiceTest::TearDown();
  }

  // Binary mode keeps the line feed a single byte on Windows too. The temporary stream closes at
  // the end of the statement, so the content is on disk on return.
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Joins as plain text, so that the case and the slashes of the argument reach the tested code as
  // written.
  std::string Name(const std::string& relative) const { return root_.string() + "/" + relative; }

  fs::path root_;
};

struct NameCase {
  const char* written;  // as the command line gives it
  const char* actual;   // the file it names
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.written; }

class FileNameMatchTest : public FileServicesTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNameMatchTest, MatchesNamesWithoutRegardToCaseAndEitherSeparator) {
  EXPECT_EQ(ResolveFileName(Name(GetParam().written)), root_ / fs::path(GetParam().actual));
  const FileHandle h = OpenExistingFile(Name(GetParam().written).c_str(), OpenRead);
  EXPECT_NE(h, NoFile);
  CloseFileHandle(h);
}

// The last case shows what is left alone: the doubled slash counts as one, while the "." part
// stays in the result.
INSTANTIATE_TEST_SUITE_P(Names, FileNameMatchTest,
                         ::testing::Values(NameCase{"init.mcr", "init.mcr"}, NameCase{"INIT.MCR", "init.mcr"},
                                           NameCase{"SUB\\DEEP\\DATA.BIN", "Sub/deep/Data.Bin"},
                                           NameCase{"sub/Deep\\data.bin", "Sub/deep/Data.Bin"},
                                           NameCase{"SUB//DEEP/./DATA.BIN", "Sub/deep/./Data.Bin"}));

TEST_F(FileServicesTest, ANewNameKeepsItsCaseUnderMatchedDirectories) {
  // Only parts that exist take the spelling on disk; the new last part stays in capitals as typed.
  EXPECT_EQ(ResolveFileName(Name("SUB\\DEEP\\NEW.TXT")), root_ / "Sub" / "deep" / "NEW.TXT");
  const FileHandle h = CreateNewFile(Name("SUB\\DEEP\\NEW.TXT").c_str());
  ASSERT_NE(h, NoFile);
  CloseFileHandle(h);
  EXPECT_TRUE(fs::exists(root_ / "Sub" / "deep" / "NEW.TXT"));
}

TEST_F(FileServicesTest, CreatingAnExistingNameTruncatesThatFile) {
  const FileHandle h = CreateNewFile(Name("INIT.MCR").c_str());
  ASSERT_NE(h, NoFile);
  CloseFileHandle(h);
  EXPECT_EQ(fs::file_size(root_ / "init.mcr"), 0u);
  // On a file system that ignores case both names exist and are one file, so only a second,
  // separate file counts as a failure.
  EXPECT_FALSE(fs::exists(root_ / "INIT.MCR") && !fs::equivalent(root_ / "INIT.MCR", root_ / "init.mcr"));
}

TEST_F(FileServicesTest, OpenNeedsAnExistingFileAndAKnownMode) {
  EXPECT_EQ(OpenExistingFile(Name("missing.txt").c_str(), OpenRead), NoFile);
  EXPECT_EQ(OpenExistingFile(Name("SUB").c_str(), OpenRead), NoFile);  // a directory
  // 3 and -1 lie outside the known open modes and are refused although the file exists.
  EXPECT_EQ(OpenExistingFile(Name("init.mcr").c_str(), 3), NoFile);
  EXPECT_EQ(OpenExistingFile(Name("init.mcr").c_str(), -1), NoFile);
  // A missing directory is not created on the way.
  EXPECT_EQ(CreateNewFile(Name("nodir/x.txt").c_str()), NoFile);
}

TEST_F(FileServicesTest, ReadsWritesAndSeeks) {
  const FileHandle h = OpenExistingFile(Name("sub/deep/data.bin").c_str(), OpenReadWrite);
  ASSERT_GT(h, 0);
  char buffer[16] = {};
  EXPECT_EQ(ReadFileBytes(h, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // Reading and writing share one position: after four bytes are read, the write replaces bytes 4
  // and 5, and the next read starts at 6.
  EXPECT_EQ(WriteFileBytes(h, "ab", 2), 2);  // straight after a read
  EXPECT_EQ(ReadFileBytes(h, buffer, 16), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(ReadFileBytes(h, buffer, 16), 0);  // at the end
  // Seeking returns the new position from the start: 10 bytes less 3 is 7.
  EXPECT_EQ(SeekFile(h, -3, SeekFromEnd), 7);
  EXPECT_EQ(SeekFile(h, 0, SeekFromStart), 0);
  EXPECT_EQ(SeekFile(h, 2, SeekFromCurrent), 2);
  // An unknown origin fails and leaves the position at 2, which is why the next read returns the
  // eight bytes from there.
  EXPECT_EQ(SeekFile(h, 0, 3), -1);
  EXPECT_EQ(ReadFileBytes(h, buffer, 16), 8);
  EXPECT_EQ(std::string(buffer, 8), "23ab6789");
  CloseFileHandle(h);
  EXPECT_EQ(ReadFileBytes(h, buffer, 1), -1);  // closed
}

TEST_F(FileServicesTest, ReadOnlyHandleRefusesWrites) {
  const FileHandle h = OpenExistingFile(Name("init.mcr").c_str(), OpenRead);
  ASSERT_NE(h, NoFile);
  EXPECT_EQ(WriteFileBytes(h, "x", 1), -1);
  CloseFileHandle(h);
}

TEST_F(FileServicesTest, HandlesAreReusedAndNeverZero) {
  const FileHandle a = OpenExistingFile(Name("init.mcr").c_str(), OpenRead);
  const FileHandle b = OpenExistingFile(Name("init.mcr").c_str(), OpenRead);
  EXPECT_GT(a, 0);
  // Opening the same file twice gives two independent handles.
  EXPECT_NE(a, b);
  CloseFileHandle(a);
  const FileHandle c = OpenExistingFile(Name("init.mcr").c_str(), OpenRead);
  // The slot freed by a is handed out again, so a handle kept after closing may later refer to
  // another file.
  EXPECT_EQ(c, a);
  CloseFileHandle(b);
  CloseFileHandle(c);
  // The handle is checked even when no bytes are asked for, so this is -1 and not 0.
  EXPECT_EQ(ReadFileBytes(NoFile, nullptr, 0), -1);
  EXPECT_EQ(WriteFileBytes(0, "x", 1), -1);
}

TEST_F(FileServicesTest, DeletesAndRenamesByMatchedName) {
  // The source name and the target's directory are both matched to the disk, and the file moves
  // into Sub.
  EXPECT_EQ(RenameFile(Name("INIT.MCR").c_str(), Name("sub/renamed.mcr").c_str()), 0);
  EXPECT_TRUE(fs::exists(root_ / "Sub" / "renamed.mcr"));
  EXPECT_EQ(DeleteFileByName(Name("SUB/RENAMED.MCR").c_str()), 0);
  EXPECT_FALSE(fs::exists(root_ / "Sub" / "renamed.mcr"));
  EXPECT_EQ(DeleteFileByName(Name("SUB/RENAMED.MCR").c_str()), -1);
  EXPECT_EQ(DeleteFileByName(Name("SUB").c_str()), -1);  // not a file
  EXPECT_TRUE(IsDirectory(Name("sub/DEEP").c_str()));
}

// The working directory is the debugger's own: setting it leaves the
// process's current directory where it was.
TEST_F(FileServicesTest, WorkDirectoryFollowsMatchedNamesAndNeverMovesTheProcess) {
  const fs::path before = fs::current_path();
  EXPECT_EQ(SetWorkDirectory(Name("SUB/../sub").c_str()), 0);
  EXPECT_EQ(fs::current_path(), before);
  char out[WorkDirectorySize];
  GetWorkDirectory(out);
  // Compared in canonical form, since the temporary directory may itself be reached through a
  // link.
  EXPECT_EQ(fs::path(out), fs::canonical(root_ / "Sub"));
  EXPECT_EQ(SetWorkDirectory(Name("nothing").c_str()), -1);
  GetWorkDirectory(out);
  EXPECT_EQ(fs::path(out), fs::canonical(root_ / "Sub")) << "a missing directory keeps the previous one";

  const std::string dir = fs::path(fs::canonical(root_ / "Sub")).make_preferred().string();
  const char separator = static_cast<char>(fs::path::preferred_separator);
  // Relative names get the work directory in front, even those starting with a dot. A drive letter
  // or a leading slash of either kind keeps the path as it is.
  struct Case {
    const char* path;
    bool prefixed;
  } cases[] = {{"a.mot", true},    {"./a.mot", true},     {"..\\a.mot", true},
               {"c:a.mot", false}, {"\\x\\a.mot", false}, {"/x/a.mot", false}};
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(PrefixWorkDir(path), c.prefixed) << c.path;
    // The parts are only joined, not tidied, so "./a.mot" keeps its dot behind the directory.
    EXPECT_EQ(path, c.prefixed ? dir + separator + c.path : std::string(c.path));
  }
  // The work directory is global, so it is set back before the scratch directory is removed.
  SetWorkDirectory(before.string().c_str());
}

TEST_F(FileServicesTest, ShellRedirectionOpensItsFiles) {
  ShellRedirection r;
  r.outputName = Name("out.txt");
  r.inputName = Name("INIT.MCR");
  EXPECT_EQ(OpenShellRedirection(r), 0);
  EXPECT_TRUE(fs::exists(root_ / "out.txt"));
  r.inputName = Name("none.txt");
  // The output name is still good here, so the missing input alone causes the answer.
  EXPECT_EQ(OpenShellRedirection(r), MsgFileNotFound);
  r.outputName = Name("nodir/out.txt");
  // Both names are bad now, and the output error is the one reported.
  EXPECT_EQ(OpenShellRedirection(r), MsgCannotCreate);
}

using MemoryTest = ServiceTest;

TEST_F(MemoryTest, BlocksAreZeroFilled) {
  auto* block = static_cast<unsigned char*>(AllocMemory(4096));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0);
  FreeMemory(block);
  FreeMemory(nullptr);
  EXPECT_TRUE(front_.boxes().empty());
}

TEST_F(MemoryTest, FailedAllocationIsReportedAndReturnsNull) {
  // One byte over the limit is refused with a box, and the caller still has to handle the null
  // result.
  EXPECT_EQ(AllocMemory(MaxBlockSize + 1), nullptr);
  ASSERT_EQ(front_.boxes().size(), 1u);
  EXPECT_EQ(front_.boxes()[0], "WINDOWS ERROR Memory full");
}

using TimeTest = ServiceTest;

TEST_F(TimeTest, LapTimeRestartsAtZeroAndCountsOn) {
  front_.SetClock(1000, {10, 20, 30, 400});
  EXPECT_EQ(Captured([] { PrintLapTime(true); }), "\n10:20:30.400  (LapTime= 0.000 sec)");
  front_.Advance(1500);
  EXPECT_EQ(Captured([] { PrintLapTime(false); }), "\n10:20:31.900  (LapTime= 1.500 sec)");
  // The tick count started at 1000 and moved on by 1500. The sleep and the delay below add 150
  // more on the test clock, without real waiting.
  EXPECT_EQ(GetTicks(), 2500u);
  SleepMs(100);
  DelayMs(50);
  EXPECT_EQ(GetTicks(), 2650u);
}

TEST_F(TimeTest, LapTimeWithoutAMarkStartsOne) {
  // Zero stands for no mark, so the first call has to set one. The clock is at tick 0 as well, yet
  // the second call must still count a full second from there.
  LapMark = 0;
  front_.SetClock(0, {23, 59, 59, 500});
  EXPECT_EQ(Captured([] { PrintLapTime(false); }), "\n23:59:59.500  (LapTime= 0.000 sec)");
  front_.Advance(1000);  // across midnight
  EXPECT_EQ(Captured([] { PrintLapTime(false); }), "\n00:00:00.500  (LapTime= 1.000 sec)");
}

}  // namespace
}  // namespace melotax

namespace melotax {
namespace {

using PrintHexTest = ServiceTest;

TEST_F(PrintHexTest, PrintsEightUpperCaseDigitsAndABlank) {
  EXPECT_EQ(Captured([] { PrintHex8(0xABCD); }), "0000ABCD ");
  EXPECT_EQ(Captured([] { NewLineHex8(0x80000000); }), "\n80000000 ");
}

TEST(FullPath, IsAbsoluteAndNormalised) {
  const fs::path full(FullPathName("a/./b/../c.txt"));
  EXPECT_TRUE(full.is_absolute());
  // The "." drops out and "b/.." cancels itself, which leaves a/c.txt below the current directory.
  EXPECT_EQ(full, (fs::current_path() / "a" / "c.txt").make_preferred());
}

}  // namespace
}  // namespace melotax
