/*
 * Turns the dialog dump into a DialogDump that tests can query by control id. The whole text is
 * first converted to UTF-8 and then read line by line, the first word choosing what the line fills
 * in. Entries carry no control id, so they belong to the control line before them and the order of
 * lines matters.
 */
#include "tests/ui/dialog_dump_reader.h"

#include <iconv.h>

#include <sstream>

namespace melotax::uitest {

// Without a CP932 converter the bytes come back unchanged.
std::string Utf8FromCp932(const std::string& cp932) {
  iconv_t codec = iconv_open("UTF-8", "CP932");
  if (codec == reinterpret_cast<iconv_t>(-1)) return cp932;
  // One CP932 byte becomes at most three UTF-8 bytes, as a half-width katakana does, so the output
  // has room enough.
  std::string in = cp932, out(cp932.size() * 3 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  iconv(codec, &from, &left, &to, &room);
  iconv_close(codec);
  // iconv lowers room by what it wrote, so this keeps just the written bytes.
  out.resize(out.size() - room);
  return out;
}

// The pointer leads into controls and holds only while the dump lives and that list is unchanged.
const DialogDump::Control* DialogDump::ControlOf(int id) const {
  for (const Control& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

std::string DialogDump::TextOf(int id) const {
  const Control* c = ControlOf(id);
  return c ? c->text : std::string();
}

// False also when there is no such control.
bool DialogDump::Checked(int id) const {
  const Control* c = ControlOf(id);
  return c && c->checked;
}

bool DialogDump::Enabled(int id) const {
  const Control* c = ControlOf(id);
  return c && c->enabled;
}

DialogDump ParseDialogDump(const std::string& cp932) {
  DialogDump dump;
  std::istringstream in(Utf8FromCp932(cp932));
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('\r'));
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    // A text runs from one blank after the last number to the line's end.
    auto rest = [&] {
      std::string text;
      std::getline(fields, text);
      return text.empty() ? text : text.substr(1);
    };
    if (word == "dialog") {
      dump.open = true;
      // Seven is "dialog" and its blank; a bare "dialog" line still means an open dialog, with an
      // empty caption.
      dump.caption = line.size() > 7 ? line.substr(7) : std::string();
    } else if (word == "control") {
      DialogDump::Control c;
      int enabled = 0, checked = 0, focused = 0;
      fields >> c.id >> c.kind >> enabled >> checked >> focused;
      c.enabled = enabled != 0;
      c.checked = checked != 0;
      c.focused = focused != 0;
      c.text = rest();
      dump.controls.push_back(c);
    } else if (word == "entry" && !dump.controls.empty()) {
      DialogDump::Entry e;
      int index = 0, selected = 0;
      // The index is read only to step past it, as entries keep the order of their lines.
      fields >> index >> selected;
      e.selected = selected != 0;
      e.text = rest();
      dump.controls.back().entries.push_back(e);
    }
  }
  return dump;
}

}  // namespace melotax::uitest
