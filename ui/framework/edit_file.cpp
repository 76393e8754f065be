/*
 * Loads a file into a multi-line edit control, writes it back and searches it. Text is UTF-16 in
 * the control and is converted on the way in and out. An empty fileName_ means that there is no
 * file to save to, and the control's modified flag is cleared after each successful load or save.
 */
#include "ui/framework/edit_file.h"

#include "ui/framework/file_bytes.h"
#include "ui/framework/text_codec.h"

namespace melotax::win {

namespace {
constexpr std::size_t kFileLimit = std::size_t{16} << 20;

// An edit control breaks lines at CR LF only.
std::wstring WithCrLf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // "a\nb" becomes "a\r\nb", while an existing CR LF passes unchanged.
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
    out += text[i];
  }
  return out;
}

std::wstring ControlText(HWND edit) {
  // One more than the length, for the terminator GetWindowTextW writes; the resize to the count it
  // returns drops that again.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  return text;
}
}  // namespace

EditFile::EditFile(Window* parent, int id, const std::string& fileName) : Window(parent), fileName_(fileName) {
  Attr().style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                 ES_NOHIDESEL | ES_WANTRETURN;
  Attr().x = Attr().y = 0;
  Attr().w = Attr().h = 100;
  Attr().menuOrId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

void EditFile::SetupWindow() {
  // Zero asks for the largest limit the control allows instead of its default.
  Send(EM_SETLIMITTEXT, 0);
  if (fileName_.empty()) return;
  std::string bytes;
  if (!ReadWholeFile(fileName_, bytes, kFileLimit)) {
    // Forgetting the name keeps Save from overwriting a file whose contents were never loaded.
    fileName_.clear();
    return;
  }
  SetWindowTextW(Handle(), WithCrLf(Widen(bytes)).c_str());
  Send(EM_SETMODIFY, FALSE);
  if (Parent()) {
    size_t cut = fileName_.find_last_of("\\/");
    Parent()->SetCaption(cut == std::string::npos ? fileName_ : fileName_.substr(cut + 1));
  }
}

bool EditFile::Save() {
  if (fileName_.empty() || !Handle()) return false;
  if (!ReplaceFile(fileName_, Narrow(ControlText(Handle())))) return false;
  // Reached only after a successful write, so a failed save leaves the text marked as modified.
  Send(EM_SETMODIFY, FALSE);
  return true;
}

// Searches from the selection and wraps round once. Downward it starts at the selection's end;
// upward a match must begin before the selection's start, so with start = 5 it begins at 4 or
// earlier. Either way, repeated calls move on from the match just selected. At start 0 the upward
// search goes straight to the end of the text, as start - 1 would wrap.
bool EditFile::Search(const std::string& cp932, bool down) {
  std::wstring pattern = Widen(cp932);
  if (pattern.empty() || !Handle()) return false;
  std::wstring text = ControlText(Handle());
  DWORD start = 0, end = 0;
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  size_t found;
  if (down) {
    found = text.find(pattern, end);
    if (found == std::wstring::npos) found = text.find(pattern);
  } else {
    found = start > 0 ? text.rfind(pattern, start - 1) : std::wstring::npos;
    if (found == std::wstring::npos) found = text.rfind(pattern);
  }
  if (found == std::wstring::npos) return false;
  Send(EM_SETSEL, found, found + pattern.size());
  Send(EM_SCROLLCARET);
  return true;
}

}  // namespace melotax::win
