// Heap blocks, file access and time for the kernel and everything above it.
//
// File names behave the same natively and on Windows: '\' and '/' both separate,
// and a name that does not exist as written is matched case-insensitively, part
// by part (command lines arrive upper-cased).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace melotax {

// ---------------------------------------------------------------------------
// Memory. A failed allocation shows "WINDOWS ERROR Memory full" and returns
// null; callers must test the result. Blocks are zero-filled and never move
// until freed. Requests above MaxBlockSize are refused the same way.

constexpr std::size_t MaxBlockSize = std::size_t{512} << 20;
void* AllocMemory(std::size_t size);
// Frees a block from AllocMemory; null is ignored; any other pointer stops the program.
void FreeMemory(void* block);

// ---------------------------------------------------------------------------
// Files. Handles are small positive numbers; -1 is failure.

using FileHandle = int;
constexpr FileHandle NoFile = -1;

enum : int {
  OpenRead = 0,
  OpenWrite = 1,
  OpenReadWrite = 2,
};
enum : int {
  SeekFromStart = 0,
  SeekFromCurrent = 1,
  SeekFromEnd = 2,
};

// The file must exist. Mode 0 read, 1 write, 2 read and write; any other mode fails.
FileHandle OpenExistingFile(const char* name, int mode);
// Creates or truncates for reading and writing.
FileHandle CreateNewFile(const char* name);
void CloseFileHandle(FileHandle handle);
// Bytes read (0 at the end) or -1.
std::int32_t ReadFileBytes(FileHandle handle, void* buffer, std::uint32_t count);
// count or -1 (a short write, e.g. a full disk, is -1).
std::int32_t WriteFileBytes(FileHandle handle, const void* buffer, std::uint16_t count);
// Hands what was written to the system: 0, or -1 when that failed (a full disk).
int FlushFile(FileHandle handle);
// The new position from the start, or -1.
std::int32_t SeekFile(FileHandle handle, std::int32_t offset, int origin);
// 0 or -1.
int DeleteFileByName(const char* name);
int RenameFile(const char* from, const char* to);
bool IsDirectory(const char* name);

// The path a name stands for: as written when it exists, else matched part by
// part without regard to case; for a name that does not exist, the existing
// directories matched the same way and the rest as written.
std::filesystem::path ResolveFileName(const std::string& name);
// The full path of a name, with the host's separators.
std::string FullPathName(const std::string& name);

// The working directory of the file commands (the load directory): relative
// names of programs, transfers and the target's files are taken from it. It
// is the debugger's own: the process's current directory, where the settings,
// memo and log files stay, never moves.
// Takes a directory in canonical form; -1, keeping the previous one, when it
// does not exist.
int SetWorkDirectory(const char* directory);
// The working directory into out (at most 256 bytes with the NUL); the
// process's current directory while none is set.
constexpr std::size_t WorkDirectorySize = 256;
void GetWorkDirectory(char* out);
// Puts the working directory in front of a relative name; false when the name
// is absolute (a drive letter or a leading separator, and no leading '.') or
// no directory is set.
bool PrefixWorkDir(std::string& path);

// The value of an environment variable, or null.
const char* GetEnvString(const char* name);

// ---------------------------------------------------------------------------
// Time (through the host's clock, so tests can inject one).

void DelayMs(std::uint32_t ms);
void SleepMs(std::uint32_t ms);
std::uint32_t GetTicks();

// Milliseconds of the day at the last lap mark, 0 = none.
extern std::uint32_t LapMark;
// "\n%02d:%02d:%02d.%03d" of the local time, then "  (LapTime= %d.%03d sec)".
void PrintLapTime(bool restart);

}  // namespace melotax
