/*
 * Turns a file name from the debug information into an open binary stream. The locator goes
 * through its remembered entries, then the program's directory, and last the QVSRC list, where
 * SearchPathOpen records the outcome, found or not, in an entry. Files opened directly from the
 * program's directory are not remembered. Changed search settings do not touch a name already
 * remembered as missing until Forget is called or its entry is reused.
 */
#include "symbols/source/source_search.h"

#include <cstdlib>
#include <filesystem>

#include "symbols/database/text_util.h"

namespace melotax {

namespace {

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The directory must not be empty, which both callers test first. A ':' counts as a separator so
// that "C:" is left as it is.
bool EndsWithSeparator(std::string_view dir) {
  const char last = dir.back();
  return last == ':' || last == '\\' || last == '/';
}

// A drive letter, or a path from the root: the program's directory is not put in front.
bool IsAbsolute(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return true;
  return !name.empty() && (name[0] == '\\' || name[0] == '/');
}

}  // namespace

std::optional<std::string> GetEnvValue(std::string_view name, const std::optional<std::string>& startupText) {
  if (startupText && EqualNoCase(name, "QVSRC")) return *startupText;
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  std::string_view text(value);
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  return std::string(text);
}

std::optional<std::string> SearchPath::Next() {
  while (cursor_ < list_.size() && IsBlankOrControl(list_[cursor_])) ++cursor_;
  if (cursor_ >= list_.size()) return std::nullopt;
  std::string dir;
  while (cursor_ < list_.size() && list_[cursor_] != ';' && list_[cursor_] != '\r' && list_[cursor_] != '\n') {
    // Characters past the limit are dropped while the cursor still moves on, so the next entry
    // starts in the right place.
    if (dir.size() < kMaxDirectory) dir.push_back(list_[cursor_]);
    ++cursor_;
  }
  // For "\r\n" the '\r' is consumed here and the next call skips the '\n' as a control character,
  // so the pair makes no empty entry.
  if (cursor_ < list_.size()) ++cursor_;  // the ';' or line end
  if (!dir.empty() && !EndsWithSeparator(dir)) dir.push_back(kSeparator);
  return dir;
}

// Debug information may give a name in other letter case than the file
// system holds; on a case-sensitive file system the directory is searched.
std::FILE* OpenIgnoringCase(const std::string& path) {
  const std::filesystem::path wanted(path);
  const std::filesystem::path dir = wanted.has_parent_path() ? wanted.parent_path() : std::filesystem::path(".");
  const std::string leaf = wanted.filename().string();
  std::error_code error;
  // The error code overloads end the loop on a missing or unreadable directory instead of
  // throwing.
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The exact spelling has already failed in OpenBinary, so only other spellings count.
    if (name != leaf && EqualNoCase(name, leaf)) return std::fopen(it->path().string().c_str(), "rb");
  }
  return nullptr;
}

std::FILE* OpenBinary(const std::string& path) {
  if (path.empty()) return nullptr;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) return file;
  return OpenIgnoringCase(path);
}

std::FILE* SourceLocator::Open(std::string_view name) {
  if (name.empty()) return nullptr;
  Entry* reuse = nullptr;
  Entry* leastUsed = nullptr;
  for (int i = 0; i < kEntries; ++i) {
    // The scan starts one entry further after each search, so that equal use counts do not always
    // cost the same entry its place: with all counts at 1 and start_ at 3, entry 3 is replaced.
    Entry& entry = entries_[(start_ + i) % kEntries];
    if (!entry.name.empty() && entry.name == name) {
      if (entry.notFound) return nullptr;
      if (std::FILE* file = OpenBinary(entry.path)) {
        ++entry.uses;
        return file;
      }
      // The cleared entry passes the empty test below and so becomes the one to reuse.
      entry = Entry{};  // moved or deleted since: search again
    }
    if (entry.name.empty())
      reuse = &entry;
    else if (leastUsed == nullptr || entry.uses < leastUsed->uses)
      leastUsed = &entry;
  }
  start_ = (start_ + 1) % kEntries;

  const std::string asGiven(name);
  std::string programDir = settings.loadedProgramDir;
  if (!programDir.empty() && !EndsWithSeparator(programDir)) programDir.push_back(kSeparator);
  const bool inProgramDir = !programDir.empty() && !IsAbsolute(name);
  if (std::FILE* file = OpenBinary(inProgramDir ? programDir + asGiven : asGiven)) return file;
  // Each entry sets one of the two pointers, so leastUsed is not null when no entry is empty.
  return SearchPathOpen(name, reuse != nullptr ? *reuse : *leastUsed);
}

std::FILE* SourceLocator::SearchPathOpen(std::string_view name, Entry& entry) {
  const std::string_view searched = settings.tailOnly ? PathTail(name) : name;
  // Marked as missing before the walk; only a successful open below changes that.
  entry = Entry{std::string(name), std::string(name), 1, true};
  SearchPath dirs(GetEnvValue("QVSRC", settings.startupText).value_or(""));
  while (std::optional<std::string> dir = dirs.Next()) {
    if (dir->empty()) continue;
    const std::string path = *dir + std::string(searched);
    if (std::FILE* file = OpenBinary(path)) {
      entry.path = path;
      entry.notFound = false;
      return file;
    }
  }
  return nullptr;
}

std::string SourceLocator::RememberedPath(std::string_view name) const {
  for (const Entry& entry : entries_)
    if (!entry.name.empty() && entry.name == name && !entry.notFound) return entry.path;
  return {};
}

void SourceLocator::Forget() {
  entries_ = {};
  start_ = 0;
}

}  // namespace melotax
