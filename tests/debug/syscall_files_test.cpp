// The host-file table behind the target's file calls, on real files in a
// scratch working directory.
#include "debug/run/syscall_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace melotax {
namespace {

namespace fs = std::filesystem;

// Each test gets an empty directory of its own as the working directory, so the relative names
// handed to the table resolve there. WriteFile and ReadFile go to the disk directly, ReadAll and
// Write go through the table, and comparing the two shows what a call really did to the file. The
// table lives in the fixture, so handles a test leaves open are closed in TearDown.
class SysCallFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and a random number keep test processes running at the same time out of each
    // other's directories.
    scratch_ = fs::temp_directory_path() /
               (std::string("melotax-sysc-") + test->name() + "-" + std::to_string(std::random_device{}()));
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "sub");
    fs::current_path(scratch_);
  }
  void TearDown() override {
    // The order matters on Windows, where neither an open file nor the current directory can be
    // deleted: close, step out, then remove. The error code keeps a failed removal from throwing.
    files_.CloseAll();
    fs::current_path(saved_);
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  static void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Makes one read of at most 100 bytes from the current position, not from the start of the file.
  // A failure gives "<error>", so it stays distinct from the end of the file, which gives an empty
  // string.
  std::string ReadAll(std::int32_t handle) {
    std::vector<std::uint8_t> buffer(100);
    const std::int32_t n = files_.Read(handle, buffer);
    return n < 0 ? "<error>" : std::string(buffer.begin(), buffer.begin() + n);
  }
  std::int32_t Write(std::int32_t handle, const std::string& text) {
    return files_.Write(handle, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  fs::path saved_;
  fs::path scratch_;
  SysCallFileTable files_;
};

// What counts is where a name leads: "sub/../a.txt" comes back to a.txt and passes,
// "sub/../../a.txt" climbs one level too far. Device names are refused in either case, in any part
// of the path and with an extension or trailing blanks and dots, but only as a whole stem, so
// "console.txt" and "com10" pass.
TEST_F(SysCallFiles, NamesStayInsideTheWorkingDirectory) {
  struct Case {
    const char* name;
    bool allowed;
  };
  // clang-format off
  const Case cases[] = {
      {"a.txt", true},         {"sub/b.txt", true},      {"sub/../a.txt", true},  {"./a.txt", true},
      {"", false},             {".", false},             {"sub/..", false},       {"../a.txt", false},
      {"sub/../../a.txt", false}, {"/etc/passwd", false}, {"C:a.txt", false},     {"a.txt:stream", false},
      {"NUL", false},          {"com1.txt", false},      {"sub/Con", false},      {"lpt9", false},
      {"console.txt", true},   {"com10", true},         {"CON ", false},         {"NUL.txt", false},
      {"nul.tar.gz", false},   {"aux. .", false},       {"COM0", false},         {"lpt0.log", false},
      {"sub/Con .txt/x", false}, {"a\x01b", false},    {"tab\there", false},   {"a\x7F", false},
      {"what?.txt", false},    {"a*b", false},          {"x|y", false},          {"q\"t", false},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(SysCallNameAllowed(c.name), c.allowed) << c.name;
}

TEST_F(SysCallFiles, ALinkLeadingOutIsRefused) {
  std::error_code error;
  // The link's own name lies inside the working directory; only resolving it shows that
  // "out/x.txt" would land in the parent.
  fs::create_directory_symlink(fs::temp_directory_path(), "out", error);
  if (error) GTEST_SKIP() << "no symbolic links here";
  EXPECT_FALSE(SysCallNameAllowed("out/x.txt"));
  EXPECT_EQ(files_.Open("out/x.txt", kSysOpenCreate | 1), -1);
}

// A dangling link counts as what it points at: a file created through it
// would land outside. Followed inside, it names the file it leads to.
TEST_F(SysCallFiles, ADanglingLinkIsFollowedToWhereItPoints) {
  // This directory is a sibling of the scratch directory, which TearDown does not remove, so the
  // test deletes it itself.
  const fs::path outside = scratch_.parent_path() / (scratch_.filename().string() + "-outside");
  fs::remove_all(outside);
  std::error_code error;
  fs::create_symlink(outside / "escaped.txt", "escape", error);
  if (error) GTEST_SKIP() << "no symbolic links here";
  fs::create_symlink("sub/../inside.txt", "inward");
  // A link to itself never resolves to a file; opening it must end in -1 instead of following it
  // forever.
  fs::create_symlink("loop", "loop");
  EXPECT_EQ(files_.Create("escape"), -1);
  EXPECT_EQ(files_.Open("escape", kSysOpenCreate | 1), -1);
  // Until now the missing directory alone would have made the creation fail. With it present the
  // file could be created, so this refusal comes from following the link.
  fs::create_directories(outside);
  EXPECT_EQ(files_.Create("escape"), -1);
  EXPECT_FALSE(fs::exists(outside / "escaped.txt"));
  fs::remove_all(outside);
  EXPECT_EQ(files_.Open("loop", kSysOpenCreate | 1), -1);
  const std::int32_t handle = files_.Create("inward");
  ASSERT_GE(handle, 1);
  EXPECT_EQ(Write(handle, "in"), 2);
  EXPECT_EQ(files_.Close(handle), 1);
  EXPECT_EQ(ReadFile("inside.txt"), "in");
}

// The cases fix how the bits combine: 0x100 makes a missing file and leaves an existing one alone,
// 0x400 added to it (0x501) refuses an existing one, and 0x200 empties a file only together with
// write access, so 0x201 leaves "" but 0x200 leaves "old".
TEST_F(SysCallFiles, OpenFollowsTheCreateExclusiveAndTruncateFlags) {
  struct Case {
    std::uint32_t flags;
    bool existing;
    bool opens;
    const char* contentAfter;  // of a file that held "old"; null: no file
  };
  // clang-format off
  const Case cases[] = {
      {0x000, true, true, "old"},      {0x000, false, false, nullptr}, {0x001, false, false, nullptr},
      {0x101, false, true, ""},        {0x100, false, true, ""},       {0x101, true, true, "old"},
      {0x501, false, true, ""},        {0x501, true, false, "old"},    {0x201, true, true, ""},
      {0x200, true, true, "old"},      {0x301, true, true, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Without this a file left by the previous case would decide the outcome of this one.
    fs::remove("f.txt");
    if (c.existing) WriteFile("f.txt", "old");
    const std::int32_t handle = files_.Open("f.txt", c.flags);
    EXPECT_EQ(handle >= 1, c.opens) << std::hex << c.flags << " existing " << c.existing;
    if (handle >= 1) {
      EXPECT_EQ(files_.Close(handle), 1);
    }
    if (c.contentAfter == nullptr) {
      EXPECT_FALSE(fs::exists("f.txt")) << std::hex << c.flags;
    } else {
      EXPECT_EQ(ReadFile("f.txt"), c.contentAfter) << std::hex << c.flags;
    }
  }
}

TEST_F(SysCallFiles, AppendWritesBehindTheEndAndSeekTellsThePosition) {
  WriteFile("f.txt", "abc");
  const std::int32_t handle = files_.Open("f.txt", kSysOpenAppend | 2);
  ASSERT_GE(handle, 1);
  EXPECT_EQ(Write(handle, "de"), 2);
  // The third argument picks the origin: 0 the start, 1 the current position, 2 the end. Three
  // bytes plus two appended put the end at 5; reading from 1 stops at 5, and two back gives 3. An
  // unknown origin or a position before the start gives -1.
  EXPECT_EQ(files_.Seek(handle, 0, 2), 5);
  EXPECT_EQ(files_.Seek(handle, 1, 0), 1);
  EXPECT_EQ(ReadAll(handle), "bcde");
  EXPECT_EQ(files_.Seek(handle, -2, 1), 3);
  EXPECT_EQ(files_.Seek(handle, 0, 3), -1);
  EXPECT_EQ(files_.Seek(handle, -9, 0), -1);
  EXPECT_EQ(files_.Close(handle), 1);
  EXPECT_EQ(ReadFile("f.txt"), "abcde");
}

TEST_F(SysCallFiles, CreateReplacesAFileAndIsRefusedForADirectory) {
  WriteFile("f.txt", "old");
  const std::int32_t handle = files_.Create("f.txt");
  ASSERT_GE(handle, 1);
  EXPECT_EQ(Write(handle, "new"), 3);
  // Read while the handle is still open: written bytes reach the file without waiting for Close.
  EXPECT_EQ(ReadFile("f.txt"), "new");
  EXPECT_EQ(files_.Create("sub"), -1);
  EXPECT_EQ(files_.Open("sub", 0), -1);
}

TEST_F(SysCallFiles, SixteenFilesAtMostAndUnknownHandlesGiveMinusOne) {
  WriteFile("f.txt", "x");
  std::vector<std::int32_t> handles;
  for (int i = 0; i < SysCallFileTable::kSlots; ++i) handles.push_back(files_.Open("f.txt", 0));
  for (const std::int32_t handle : handles) EXPECT_GE(handle, 1);
  EXPECT_EQ(files_.Open("f.txt", 0), -1);
  EXPECT_EQ(files_.Create("g.txt"), -1);
  EXPECT_EQ(files_.OpenCount(), 16);
  // Handle 3 of the list is freed in the middle of a full table, so the next Open can only succeed
  // by reusing that slot.
  EXPECT_EQ(files_.Close(handles[3]), 1);
  EXPECT_EQ(files_.Close(handles[3]), -1);
  EXPECT_EQ(files_.Open("f.txt", 0), handles[3]);  // the first free slot
  // Handles start at 1, so 0 is as unknown as -1, and 17 lies just past the sixteen slots.
  for (const std::int32_t unknown : {0, -1, 17, 1000}) {
    EXPECT_EQ(files_.Close(unknown), -1);
    EXPECT_EQ(ReadAll(unknown), "<error>");
    EXPECT_EQ(Write(unknown, "x"), -1);
    EXPECT_EQ(files_.Seek(unknown, 0, 0), -1);
  }
  files_.CloseAll();
  EXPECT_EQ(files_.OpenCount(), 0);
  EXPECT_FALSE(files_.IsOpen(handles[0]));
}

TEST_F(SysCallFiles, WritingAFileOpenedForReadingFails) {
  WriteFile("f.txt", "abc");
  const std::int32_t handle = files_.Open("f.txt", 0);
  EXPECT_EQ(Write(handle, "x"), -1);
  // The refused write has not moved the position: all three bytes are still to be read.
  EXPECT_EQ(ReadAll(handle), "abc");
  EXPECT_EQ(ReadAll(handle), "");  // the end
}

}  // namespace
}  // namespace melotax
