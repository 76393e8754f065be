/*
 * Reads the running executable's version resource once, at construction, and answers string
 * lookups from that copy. An empty block_ is the single sign of failure: the constructor leaves it
 * empty at each step that fails, and Query, which the getters go through, then returns false
 * without touching its output.
 */
#include "ui/app/version_info.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "ui/framework/text_codec.h"

namespace melotax {

QVVer::QVVer() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (!size) return;
  block_.resize(size);
  if (!GetFileVersionInfoW(path, 0, size, block_.data())) {
    block_.clear();
    return;
  }
  void* entry = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation", &entry, &length) || length < 4) {
    block_.clear();
    return;
  }
  const WORD* words = static_cast<const WORD*>(entry);
  // The first listed translation is the one used. Words 0x0409 and 0x04B0 pack into 0x040904B0,
  // which Query prints with %08lx as 040904b0, the name of the string table.
  translation_ = (static_cast<unsigned long>(words[0]) << 16) | words[1];
}

bool QVVer::Query(const char* name, std::string& out) const {
  if (block_.empty()) return false;
  char subBlock[96];
  std::snprintf(subBlock, sizeof subBlock, "\\StringFileInfo\\%08lx\\%s", translation_, name);
  void* value = nullptr;
  UINT length = 0;
  std::wstring key = win::Widen(subBlock);
  if (!VerQueryValueW(const_cast<unsigned char*>(block_.data()), key.c_str(), &value, &length) || !length) return false;
  out = win::Narrow(static_cast<const wchar_t*>(value));
  return true;
}

bool QVVer::GetProductName(std::string& out) const {
  if (!Query("ProductName", out)) return false;
  out.erase(std::remove(out.begin(), out.end(), '"'), out.end());
  return true;
}

bool QVVer::GetFileVersion(std::string& out) const { return Query("FileVersion", out); }
bool QVVer::GetLegalCopyright(std::string& out) const { return Query("LegalCopyright", out); }

}  // namespace melotax
