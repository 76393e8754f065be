#pragma once
// The running program's own version resource.
#include <string>
#include <vector>

namespace melotax {

class QVVer {
 public:
  QVVer();
  // Each answers false when the program has no version information.
  bool GetProductName(std::string& out) const;  // double quotes removed
  bool GetFileVersion(std::string& out) const;
  bool GetLegalCopyright(std::string& out) const;

 private:
  bool Query(const char* name, std::string& out) const;
  std::vector<unsigned char> block_;
  // Language in the high half, code page in the low half.
  unsigned long translation_ = 0;
};

}  // namespace melotax
