/*
 * Reads a file whole into a string, up to a limit, and writes a string back through a second file
 * that takes the old one's place by a rename.
 */
#include "ui/framework/file_bytes.h"

#include <windows.h>

#include "ui/framework/text_codec.h"

namespace melotax::win {

bool ReadWholeFile(const std::string& cp932Path, std::string& bytes, std::size_t limit) {
  HANDLE file = CreateFileW(Widen(cp932Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // The size is checked before the string grows, so a file over the limit leaves bytes as it was.
  bool ok = GetFileSizeEx(file, &size) && static_cast<unsigned long long>(size.QuadPart) <= limit;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ok = bytes.empty() ||
         (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
  }
  CloseHandle(file);
  return ok;
}

bool ReplaceFile(const std::string& cp932Path, const std::string& bytes) {
  std::wstring path = Widen(cp932Path);
  // The partial file lies in the same folder as the target, so the move is a rename within one
  // volume.
  std::wstring partial = path + L"$";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = (bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                               written == bytes.size())) &&
            FlushFileBuffers(file);
  // The file was opened with no sharing, so it must be closed before it can be renamed or deleted.
  CloseHandle(file);
  if (!ok || !MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace melotax::win
