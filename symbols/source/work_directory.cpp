/*
 * Holds one directory and puts it in front of relative paths. Set stores the directory only once
 * it has been resolved and checked, and Prefix then joins the two as plain text, so ".." parts in
 * the caller's path stay in the result.
 */
#include "symbols/source/work_directory.h"

#include <filesystem>
#include <system_error>

namespace melotax {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAbsolutePath(std::string_view path) {
  if (!path.empty() && path[0] == '.') return false;
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0]));
}

}  // namespace

bool WorkDirectory::Prefix(std::string& path) const {
  if (dir_.empty() || IsAbsolutePath(path)) return false;
  std::string full = dir_;
  // A root directory already ends in a separator, which must not be doubled.
  if (!IsSeparator(full.back())) full.push_back(static_cast<char>(std::filesystem::path::preferred_separator));
  path = full + path;
  return true;
}

// Resolved without changing the process's current directory.
bool WorkDirectory::Set(std::string_view dir) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(std::string(dir)), error);
  if (error || !std::filesystem::is_directory(canonical, error)) return false;
  dir_ = canonical.string();
  return true;
}

}  // namespace melotax
