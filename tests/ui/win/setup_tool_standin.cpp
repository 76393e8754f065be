// Stands in for the environment set-up tool in the GUI tests: writes the
// command line it was started with and the folder it runs in to
// "zuzizedi.txt" in that folder (UTF-8), one a line, and ends.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n - 1) : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::string text = Utf8(GetCommandLineW()) + "\n" + Utf8(folder) + "\n";
  FILE* out = _wfopen(L"zuzizedi.txt.part", L"wb");
  if (!out) return 1;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  // Whole or not at all, for a test that waits for the file.
  return MoveFileExW(L"zuzizedi.txt.part", L"zuzizedi.txt", MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
