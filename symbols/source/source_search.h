// Finding a program's source files: the search-path walker shared with other
// file look-ups, and the locator that tries the remembered names, the loaded
// program's directory and the QVSRC directories in turn.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace melotax {

// The value of an environment entry (name compared without case, leading
// blanks and control characters of the value skipped). A start-up text given
// with -SD answers for QVSRC instead of the environment.
std::optional<std::string> GetEnvValue(std::string_view name, const std::optional<std::string>& startupText);

// Walks a ';'-separated directory list. Each directory comes back ending in a
// path separator (unless it ends in ':' or a separator already); an empty
// entry comes back empty, and callers skip it.
class SearchPath {
 public:
  explicit SearchPath(std::string list = {}) : list_(std::move(list)) {}
  // The next directory; nullopt when the list is exhausted.
  std::optional<std::string> Next();

 private:
  static constexpr std::size_t kMaxDirectory = 256;
  std::string list_;
  std::size_t cursor_ = 0;
};

// Where source files are looked for.
struct SourceSearchSettings {
  std::string loadedProgramDir;            // directory of the loaded program
  std::optional<std::string> startupText;  // the -SD text, standing for QVSRC
  bool tailOnly = false;                   // search QVSRC for the name's last part only
};

// Opens source files by the names the debug information gives them. Names
// found on the search path are remembered (8 entries, the least used one
// replaced); a name found nowhere is remembered as missing until its entry
// is reused, so that repeated requests fail at once.
class SourceLocator {
 public:
  static constexpr int kEntries = 8;

  SourceSearchSettings settings;

  // An open binary stream for the file, or null. The caller closes it.
  std::FILE* Open(std::string_view name);
  // The full path of a remembered name, for tests and listings; empty when none.
  std::string RememberedPath(std::string_view name) const;
  void Forget();

 private:
  struct Entry {
    std::string name;  // the name as asked for; empty: unused entry
    std::string path;  // where it was found
    std::uint32_t uses = 0;
    bool notFound = false;
  };
  std::FILE* SearchPathOpen(std::string_view name, Entry& entry);

  std::array<Entry, kEntries> entries_{};
  int start_ = 0;
};

// Opens a file for binary reading; null when it cannot be opened.
std::FILE* OpenBinary(const std::string& path);

}  // namespace melotax
