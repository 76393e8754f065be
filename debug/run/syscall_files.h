// Host files that a target program opened through its system calls: sixteen
// slots, each a host file or free. Names are taken relative to the working
// directory and must stay inside it (see SysCallHostPath). Every failure
// gives -1; the debugger itself reports nothing.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace melotax {

// open() flags of the target's calls.
inline constexpr std::uint32_t kSysOpenAccessMask = 0x003;
inline constexpr std::uint32_t kSysOpenAppend = 0x008;
inline constexpr std::uint32_t kSysOpenCreate = 0x100;
inline constexpr std::uint32_t kSysOpenTruncate = 0x200;
inline constexpr std::uint32_t kSysOpenExclusive = 0x400;

// The host file a name of the target stands for: a relative name without
// control characters, drive, stream or Windows device name (COM0 to COM9,
// LPT0 to LPT9, CON, NUL ... also with an extension or trailing blanks and
// dots), that leads inside the working directory once "..", "." and every
// link on the way (a dangling one too) are followed. None otherwise.
std::optional<std::string> SysCallHostPath(const std::string& name);
bool SysCallNameAllowed(const std::string& name);

class SysCallFileTable {
 public:
  static constexpr int kSlots = 16;

  SysCallFileTable() { slots_.fill(nullptr); }
  ~SysCallFileTable() { CloseAll(); }
  SysCallFileTable(const SysCallFileTable&) = delete;
  SysCallFileTable& operator=(const SysCallFileTable&) = delete;

  // Each returns the target's handle (1 to 16) or -1.
  std::int32_t Create(const std::string& name);
  std::int32_t Open(const std::string& name, std::uint32_t flags);
  // 1 when closed, -1 for a handle not in the table.
  std::int32_t Close(std::int32_t handle);
  void CloseAll();
  // Bytes moved (0 at the end of the file), or -1.
  std::int32_t Read(std::int32_t handle, std::span<std::uint8_t> buffer);
  std::int32_t Write(std::int32_t handle, std::span<const std::uint8_t> data);
  // The new position, or -1. whence: 0 start, 1 current, 2 end.
  std::int32_t Seek(std::int32_t handle, std::int32_t offset, std::uint32_t whence);

  bool IsOpen(std::int32_t handle) const { return Find(handle) != nullptr; }
  int OpenCount() const { return count_; }

 private:
  std::int32_t Store(std::FILE* file);
  std::FILE* Find(std::int32_t handle) const;

  std::array<std::FILE*, kSlots> slots_;
  int count_ = 0;
};

}  // namespace melotax
