// File access by handle, with names resolved the same way on every host.
#include "kernel/services/file_services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "kernel/services/byte_primitives.h"

namespace fs = std::filesystem;

namespace melotax {

namespace {

// Handles start above the numbers of the standard streams, so 0 can mean "none".
constexpr FileHandle kFirstHandle = 5;

// One slot of the handle table. A null stream marks the slot as free; lastOp tells SwitchTo
// whether the stream changes direction.
struct OpenFile {
  std::FILE* stream = nullptr;
  enum class LastOp { None, Read, Write } lastOp = LastOp::None;
};

// The index in this table plus kFirstHandle is the handle, so slots are never erased or moved to
// another index. Growing the table can invalidate pointers from Lookup; don't keep one across
// Register.
std::vector<OpenFile>& Files() {
  static std::vector<OpenFile> files;
  return files;
}

// Gives null for NoFile, for numbers out of range and for closed handles, so callers need only
// this one test. Handle 7 is index 2.
OpenFile* Lookup(FileHandle handle) {
  if (handle < kFirstHandle) return nullptr;
  const auto index = static_cast<std::size_t>(handle - kFirstHandle);
  if (index >= Files().size() || Files()[index].stream == nullptr) return nullptr;
  return &Files()[index];
}

// The lowest free slot is used first, so a closed handle's number comes back for a later file and
// must not be kept after CloseFileHandle.
FileHandle Register(std::FILE* stream) {
  auto& files = Files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].stream == nullptr) {
      files[i] = {stream};
      return kFirstHandle + static_cast<FileHandle>(i);
    }
  }
  files.push_back({stream});
  return kFirstHandle + static_cast<FileHandle>(files.size() - 1);
}

// C streams need a seek between a write and a following read, and back.
void SwitchTo(OpenFile& file, OpenFile::LastOp op) {
  // A seek by 0 keeps the position and satisfies the C rule for changing direction on an update
  // stream.
  if (file.lastOp != OpenFile::LastOp::None && file.lastOp != op) std::fseek(file.stream, 0, SEEK_CUR);
  file.lastOp = op;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string& WorkDirectoryText() {
  static std::string directory;
  return directory;
}

// Equal without regard to ASCII case; a double-byte character compares exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    // The second byte of a pair can have the value of an ASCII letter; folding its case would make
    // two different characters equal.
    if (IsLeadByte(ca)) {
      if (ca != cb || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (std::toupper(ca) != std::toupper(cb)) return false;
  }
  return true;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The entry of directory whose name equals part without regard to case.
bool FindNoCase(const fs::path& directory, const std::string& part, fs::path& found) {
  std::error_code ec;
  // The directory is empty at the first part of a relative name, and an empty path cannot be
  // listed. An unreadable directory sets ec and counts as no match.
  fs::directory_iterator it(directory.empty() ? fs::path(".") : directory, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (EqualNoCase(it->path().filename().string(), part)) {
      // Built from directory, not from the iterator's path, so that a relative name gets no "./"
      // in front.
      found = directory / it->path().filename();
      return true;
    }
  }
  return false;
}

// Splits a name at '\' and '/' into its root ("/" or "C:/" or empty) and parts.
void SplitName(const std::string& name, std::string& root, std::vector<std::string>& parts) {
  std::size_t i = 0;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    root = name.substr(0, 2);
    i = 2;
  }
  if (i < name.size() && (name[i] == '/' || name[i] == '\\')) {
    root += '/';
    ++i;
  }
  std::string part;
  // Runs one step past the end so that the last part is stored too. Empty parts are dropped:
  // "C:\DATA\\X.BIN" gives root "C:/" with DATA and X.BIN.
  for (; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += name[i];
    }
  }
}

FileHandle OpenResolved(const char* name, const char* mode) {
  std::FILE* stream = std::fopen(ResolveFileName(name).string().c_str(), mode);
  return stream == nullptr ? NoFile : Register(stream);
}

}  // namespace

fs::path ResolveFileName(const std::string& name) {
  std::string root;
  std::vector<std::string> parts;
  SplitName(name, root, parts);
  fs::path path(root);
  std::size_t i = 0;
  for (; i < parts.size(); ++i) {
    fs::path next = path / parts[i];
    // The exact spelling is tried first, so it wins where the host keeps names that differ only in
    // case. FindNoCase changes next only when it succeeds.
    if (Exists(next) || FindNoCase(path, parts[i], next)) {
      path = std::move(next);
    } else {
      break;
    }
  }
  // i still points at the first part that was not found; it and all later parts are added
  // unchanged, which lets CreateNewFile use a new name.
  for (; i < parts.size(); ++i) path /= parts[i];
  return path;
}

std::string FullPathName(const std::string& name) {
  std::error_code ec;
  // Relative names are completed from the process's current directory, not from the one set by
  // SetWorkDirectory; callers wanting that use PrefixWorkDir first.
  const fs::path full = fs::absolute(ResolveFileName(name), ec);
  return (ec ? ResolveFileName(name) : full).lexically_normal().make_preferred().string();
}

FileHandle OpenExistingFile(const char* name, int mode) {
  // Write mode also uses "r+b", since "wb" would empty the existing file. The range check below
  // must precede the use of mode as an index.
  static constexpr const char* kModes[] = {"rb", "r+b", "r+b"};
  if (mode < OpenRead || mode > OpenReadWrite) return NoFile;
  const fs::path path = ResolveFileName(name);
  std::error_code ec;
  // Turns away directories, which fopen can open for reading on some hosts.
  if (!fs::is_regular_file(path, ec)) return NoFile;
  return OpenResolved(name, kModes[mode]);
}

FileHandle CreateNewFile(const char* name) { return OpenResolved(name, "w+b"); }

void CloseFileHandle(FileHandle handle) {
  if (OpenFile* file = Lookup(handle)) {
    std::fclose(file->stream);
    *file = {};
  }
}

std::int32_t ReadFileBytes(FileHandle handle, void* buffer, std::uint32_t count) {
  OpenFile* file = Lookup(handle);
  if (file == nullptr) return -1;
  SwitchTo(*file, OpenFile::LastOp::Read);
  const std::size_t n = std::fread(buffer, 1, count, file->stream);
  // A short count without a stream error is the end of the file and is returned as it is, down to
  // 0.
  if (n < count && std::ferror(file->stream)) {
    std::clearerr(file->stream);
    return -1;
  }
  return static_cast<std::int32_t>(n);
}

std::int32_t WriteFileBytes(FileHandle handle, const void* buffer, std::uint16_t count) {
  OpenFile* file = Lookup(handle);
  if (file == nullptr) return -1;
  SwitchTo(*file, OpenFile::LastOp::Write);
  // On failure part of the data may already be written. Success may only mean that the stream
  // buffered it, so a full disk can first show in FlushFile.
  if (std::fwrite(buffer, 1, count, file->stream) != count) {
    std::clearerr(file->stream);
    return -1;
  }
  return count;
}

int FlushFile(FileHandle handle) {
  OpenFile* file = Lookup(handle);
  if (file == nullptr) return -1;
  if (std::fflush(file->stream) != 0) {
    std::clearerr(file->stream);
    return -1;
  }
  return 0;
}

std::int32_t SeekFile(FileHandle handle, std::int32_t offset, int origin) {
  static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  OpenFile* file = Lookup(handle);
  if (file == nullptr || origin < SeekFromStart || origin > SeekFromEnd) return -1;
  if (std::fseek(file->stream, offset, kOrigins[origin]) != 0) return -1;
  // The seek itself allows either direction next, so SwitchTo need not add another.
  file->lastOp = OpenFile::LastOp::None;
  return static_cast<std::int32_t>(std::ftell(file->stream));
}

int DeleteFileByName(const char* name) {
  std::error_code ec;
  const fs::path path = ResolveFileName(name);
  // Directories and missing names give -1 without any attempt to remove them.
  return fs::is_regular_file(path, ec) && fs::remove(path, ec) ? 0 : -1;
}

int RenameFile(const char* from, const char* to) {
  std::error_code ec;
  fs::rename(ResolveFileName(from), ResolveFileName(to), ec);
  return ec ? -1 : 0;
}

bool IsDirectory(const char* name) {
  std::error_code ec;
  return fs::is_directory(ResolveFileName(name), ec);
}

int SetWorkDirectory(const char* directory) {
  std::error_code ec;
  // canonical fails for a missing path, and the stored text is replaced only after both tests, so
  // a failure keeps the old directory.
  const fs::path canonical = fs::canonical(ResolveFileName(directory), ec);
  if (ec || !fs::is_directory(canonical, ec)) return -1;
  WorkDirectoryText() = fs::path(canonical).make_preferred().string();
  return 0;
}

void GetWorkDirectory(char* out) {
  std::error_code ec;
  const std::string path =
      !WorkDirectoryText().empty() ? WorkDirectoryText() : fs::current_path(ec).make_preferred().string();
  // out must have room for 256 bytes; longer paths are cut to 255. If the current directory cannot
  // be read, out becomes an empty string.
  const std::size_t n = ec ? 0 : std::min(path.size(), WorkDirectorySize - 1);
  std::memcpy(out, path.data(), n);
  out[n] = '\0';
}

bool PrefixWorkDir(std::string& path) {
  const std::string& directory = WorkDirectoryText();
  const bool absolute = (path.empty() || path[0] != '.') &&
                        ((path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0])));
  // The empty test also protects full.back() below. With "C:\WORK" set, "A.BIN" becomes
  // "C:\WORK\A.BIN" on Windows.
  if (directory.empty() || absolute) return false;
  std::string full = directory;
  if (!IsSeparator(full.back())) full.push_back(static_cast<char>(fs::path::preferred_separator));
  path = full + path;
  return true;
}

// The string belongs to the C runtime: callers must not free or change it.
const char* GetEnvString(const char* name) { return std::getenv(name); }

}  // namespace melotax
