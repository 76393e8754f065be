#include "debug/run/syscall_files.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "kernel/services/file_services.h"

namespace melotax {

namespace {

namespace fs = std::filesystem;

// Links followed on the way to one file before the name counts as a loop.
constexpr int kLinkLimit = 40;

// Names that reach a device instead of a file on the Windows host: the part
// before the first '.', with the blanks and dots Windows drops from its end.
bool IsDeviceName(const std::string& component) {
  std::string base = component.substr(0, component.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::toupper(c); });
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
    return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9';
}

// Control characters, and the characters no Windows file name may hold
// (':' would name a drive or a stream).
bool HasForbiddenCharacter(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](unsigned char c) {
    return c < 0x20 || c == 0x7F || std::string_view("<>:\"|?*").find(char(c)) != std::string_view::npos;
  });
}

// The directory the target's names are taken from.
fs::path WorkDirectoryPath() {
  char directory[WorkDirectorySize] = {};
  GetWorkDirectory(directory);
  return fs::path(directory);
}

// The file a relative name leads to from the base, every link on the way
// followed, a dangling one too (a file created through it lands where it
// points); none for a loop of links.
std::optional<fs::path> FollowName(const fs::path& base, const fs::path& name) {
  std::error_code error;
  fs::path resolved = base;
  std::deque<fs::path> rest(name.begin(), name.end());
  int links = 0;
  while (!rest.empty()) {
    const fs::path part = rest.front();
    rest.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved = resolved.parent_path();
      continue;
    }
    const fs::path next = resolved / part;
    if (!fs::is_symlink(fs::symlink_status(next, error))) {
      resolved = next;
      continue;
    }
    if (++links > kLinkLimit) return std::nullopt;
    fs::path target = fs::read_symlink(next, error);
    if (error) return std::nullopt;
    if (target.is_absolute()) {
      resolved = target.root_path();
      target = target.relative_path();
    }
    rest.insert(rest.begin(), target.begin(), target.end());
  }
  return resolved;
}

// Both are asked only about paths SysCallHostPath gave.
bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(fs::path(path), error);
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::path(path), error);
}

}  // namespace

std::optional<std::string> SysCallHostPath(const std::string& name) {
  if (name.empty() || HasForbiddenCharacter(name)) return std::nullopt;
  try {
    const fs::path path(name);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return std::nullopt;
    for (const fs::path& component : path)
      if (IsDeviceName(component.string())) return std::nullopt;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(WorkDirectoryPath(), error);
    if (error) return std::nullopt;
    const std::optional<fs::path> full = FollowName(base, path);
    if (!full) return std::nullopt;
    // The file itself, not the name: what is opened is what was checked.
    const fs::path inside = full->lexically_relative(base);
    if (inside.empty() || *inside.begin() == ".." || inside == ".") return std::nullopt;
    for (const fs::path& component : inside)
      if (IsDeviceName(component.string())) return std::nullopt;
    return full->string();
  } catch (const std::exception&) {
    return std::nullopt;  // a name the host's path type cannot take
  }
}

bool SysCallNameAllowed(const std::string& name) { return SysCallHostPath(name).has_value(); }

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
  const std::optional<std::string> host = SysCallHostPath(name);
  if (count_ >= kSlots || !host) return -1;
  const std::string& path = *host;
  if (IsDirectory(path)) return -1;
  return Store(std::fopen(path.c_str(), "wb"));
}

std::int32_t SysCallFileTable::Open(const std::string& name, std::uint32_t flags) {
  const std::optional<std::string> host = SysCallHostPath(name);
  if (count_ >= kSlots || !host) return -1;
  const std::string& path = *host;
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
