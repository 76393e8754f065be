#include "debug/run/syscall_files.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>

#include "kernel/services/file_services.h"

namespace melotax {

namespace {

namespace fs = std::filesystem;

// Names that reach a device instead of a file on the Windows host.
bool IsDeviceName(const fs::path& component) {
  std::string stem = component.stem().string();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
    return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

// The directory the target's names are taken from.
fs::path WorkDirectoryPath() {
  char directory[WorkDirectorySize] = {};
  GetWorkDirectory(directory);
  return fs::path(directory);
}

// The host file a name SysCallNameAllowed took stands for.
std::string InWorkDirectory(const std::string& name) { return (WorkDirectoryPath() / name).string(); }

// Both are asked only about names SysCallNameAllowed took.
bool IsDirectory(const std::string& name) {
  std::error_code error;
  return fs::is_directory(fs::path(name), error);
}

bool Exists(const std::string& name) {
  std::error_code error;
  return fs::exists(fs::path(name), error);
}

}  // namespace

bool SysCallNameAllowed(const std::string& name) {
  // ':' would name a drive or a stream; the rest must be a plain relative name.
  if (name.empty() || name.find(':') != std::string::npos) return false;
  try {
    const fs::path path(name);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
    for (const fs::path& component : path)
      if (IsDeviceName(component)) return false;
    // Resolved through "..", "." and links, the file must lie below the working directory.
    std::error_code error;
    const fs::path base = fs::weakly_canonical(WorkDirectoryPath(), error);
    if (error) return false;
    const fs::path full = fs::weakly_canonical(base / path, error);
    if (error) return false;
    const fs::path inside = full.lexically_relative(base);
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
  } catch (const std::exception&) {
    return false;  // a name the host's path type cannot take
  }
}

std::int32_t SysCallFileTable::Store(std::FILE* file) {
  if (file == nullptr) return -1;
  const auto slot = std::find(slots_.begin(), slots_.end(), nullptr);
  *slot = file;  // callers checked that a slot is free
  ++count_;
  return static_cast<std::int32_t>(slot - slots_.begin()) + 1;
}

std::FILE* SysCallFileTable::Find(std::int32_t handle) const {
  if (handle < 1 || handle > kSlots) return nullptr;
  return slots_[static_cast<std::size_t>(handle - 1)];
}

std::int32_t SysCallFileTable::Create(const std::string& name) {
  if (count_ >= kSlots || !SysCallNameAllowed(name)) return -1;
  const std::string path = InWorkDirectory(name);
  if (IsDirectory(path)) return -1;
  return Store(std::fopen(path.c_str(), "wb"));
}

std::int32_t SysCallFileTable::Open(const std::string& name, std::uint32_t flags) {
  if (count_ >= kSlots || !SysCallNameAllowed(name)) return -1;
  const std::string path = InWorkDirectory(name);
  if (IsDirectory(path)) return -1;
  const bool write = (flags & kSysOpenAccessMask) != 0;
  const bool exists = Exists(path);
  if (!exists && !(flags & kSysOpenCreate)) return -1;
  if (exists && (flags & kSysOpenCreate) && (flags & kSysOpenExclusive)) return -1;
  const bool truncate = exists && write && (flags & kSysOpenTruncate);
  if (!exists && !write) {
    // Created for reading only: make the empty file, then open it as asked.
    std::FILE* made = std::fopen(path.c_str(), "wb");
    if (made == nullptr) return -1;
    std::fclose(made);
  }
  const char* mode = (!exists && write) || truncate ? "wb+" : write ? "rb+" : "rb";
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file != nullptr && write && (flags & kSysOpenAppend)) std::fseek(file, 0, SEEK_END);
  return Store(file);
}

std::int32_t SysCallFileTable::Close(std::int32_t handle) {
  std::FILE* file = Find(handle);
  if (file == nullptr) return -1;
  slots_[static_cast<std::size_t>(handle - 1)] = nullptr;
  --count_;
  return std::fclose(file) == 0 ? 1 : 0;
}

void SysCallFileTable::CloseAll() {
  for (std::FILE*& file : slots_) {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
  }
  count_ = 0;
}

std::int32_t SysCallFileTable::Read(std::int32_t handle, std::span<std::uint8_t> buffer) {
  std::FILE* file = Find(handle);
  if (file == nullptr) return -1;
  std::fseek(file, 0, SEEK_CUR);  // a read may follow a write
  const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
  if (n == 0 && std::ferror(file)) {
    std::clearerr(file);
    return -1;
  }
  return static_cast<std::int32_t>(n);
}

std::int32_t SysCallFileTable::Write(std::int32_t handle, std::span<const std::uint8_t> data) {
  std::FILE* file = Find(handle);
  if (file == nullptr) return -1;
  std::fseek(file, 0, SEEK_CUR);  // a write may follow a read
  const std::size_t n = std::fwrite(data.data(), 1, data.size(), file);
  // Flushed at once: the file is the host's to look at while the target runs.
  if (std::fflush(file) != 0 || n == 0) {
    std::clearerr(file);
    return -1;
  }
  return static_cast<std::int32_t>(n);
}

std::int32_t SysCallFileTable::Seek(std::int32_t handle, std::int32_t offset, std::uint32_t whence) {
  static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  std::FILE* file = Find(handle);
  if (file == nullptr || whence > 2) return -1;
  if (std::fseek(file, offset, kOrigins[whence]) != 0) return -1;
  const long position = std::ftell(file);
  return position < 0 || position > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(position);
}

}  // namespace melotax
