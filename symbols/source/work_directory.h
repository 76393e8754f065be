// The working directory of the file commands (kept in the project file):
// relative paths are taken from it.
#pragma once

#include <string>
#include <string_view>

namespace melotax {

class WorkDirectory {
 public:
  const std::string& Path() const { return dir_; }

  // Puts the directory in front of a relative path; false when the path is
  // absolute (a drive letter, or a leading separator, and no leading '.') or
  // no directory is set.
  bool Prefix(std::string& path) const;
  // Takes a directory in its canonical form (as the system resolves it);
  // false, keeping the old one, when it does not exist.
  bool Set(std::string_view dir);

 private:
  std::string dir_;
};

}  // namespace melotax
