/*
 * Reads and rewrites the project file one section at a time. A caller first gets the whole text
 * from ReadProjectText, then passes it to ReadStoredSection or ReadLayoutSection, which put a
 * section's body into the globals. WriteProjectSection goes the other way: it reads the file
 * again, swaps in the body SectionBody builds from those globals, and replaces the file through a
 * temporary one. Every access uses the path in FixedPath, so FixProjectFilePath decides which file
 * is meant.
 */
#include "ui/project/project_file.h"

#include <algorithm>
#include <cstring>

#include "debug/run/break_table.h"
#include "kernel/services/file_services.h"
#include "kernel/services/shared_buffers.h"
#include "ui/project/layout_lines.h"

namespace melotax::ui {

// clang-format off
const std::string_view kDefaultLayout =
    "Watch Window=[620,140,984,280],0,1,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Memory Window=[620,280,984,420],0,2,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Register Window=[620,0,984,140],0,3,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Stack Window=[660,40,984,300],0,4,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Local Window=[680,60,984,320],0,5,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Back Trace Window=[700,80,984,340],0,6,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Break Window=[720,100,984,360],0,7,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Memo Window=[620,420,984,556],0,9,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "History Window=[740,120,984,380],0,8,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Inspect Window=[200,100,560,300],0,0,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Command Window=[0,316,620,556],0,12,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Code Window=[0,0,620,316],0,11,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Code1 Window=[40,40,660,356],0,10,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Frame Window=[0,50,1000,750],0,0,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Client Window=[0,0,984,556],0,0,[16777215,0,12582912],0,[-14,0,400,0,0,0,0,49,128],\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "Tool Bar=5,406,407,-1,411,413,414,415,416,-1,422,423,-1,419,-1,420\r\n"
    "Status Bar=1\r\n"
    "ReSize Status=[1,0]\r\n"
    "OptWin Status=[0,0,0,0,0]\r\n";
// clang-format on

std::string ProjectOptText;
// Stays without a value until a section with a body is read; it is then written back exactly as it
// was read.
std::optional<std::string> ProjectPrjText;
std::string LoadDirectory;

namespace {

// Starts as kProjectFileName and holds the full path once FixProjectFilePath has run.
std::string& FixedPath() {
  static std::string path = kProjectFileName;
  return path;
}

// Takes off one line end at most, so a text ending in two keeps the first.
std::string_view WithoutLineEnd(std::string_view text) {
  if (text.ends_with("\r\n"))
    text.remove_suffix(2);
  else if (text.ends_with('\n'))
    text.remove_suffix(1);
  return text;
}

// The option line becomes the text, a blank and what it held, within its buffer.
void PutInFrontOfOptionLine(std::string_view text) {
  // Built in a separate string because its tail comes from OptionLine, the buffer overwritten
  // below. When the result is too long the end is cut, so the earlier options are lost first.
  std::string line(text);
  line += ' ';
  line.append(OptionLine, strnlen(OptionLine, kOptionLineSize));
  std::size_t n = std::min(line.size(), kOptionLineSize - 1);
  line.copy(OptionLine, n);
  OptionLine[n] = '\0';
}

std::string CurrentDirectory() {
  char directory[WorkDirectorySize] = {};
  GetWorkDirectory(directory);
  return directory;
}

// Only Sys carries the bar lines; the three Usr sections hold window records alone. An empty
// LoadDirectory gives an empty body, which ReadStoredSection later takes as the current folder.
std::string SectionBody(ProjectSection section) {
  switch (section) {
    case ProjectSection::Sys:
    case ProjectSection::Usr1:
    case ProjectSection::Usr2:
    case ProjectSection::Usr3:
      return FormatLayoutSection(section == ProjectSection::Sys);
    case ProjectSection::Brk:
      return ProjectBreakList();
    case ProjectSection::Opt:
      return ProjectOptText;
    case ProjectSection::Dir:
      return LoadDirectory.empty() ? std::string() : LoadDirectory + "\r\n";
    case ProjectSection::Prj:
      return ProjectPrjText.value_or(std::string());
    case ProjectSection::Trc:
    case ProjectSection::End:
      break;
  }
  return {};
}

bool WriteWhole(const std::string& text) {
  std::string temporary = ProjectFilePath();
  // The last character of the path is replaced, so a name ending in .abc becomes .ab$ in the same
  // folder. The project file itself is not touched before the rename.
  temporary.back() = '$';
  FileHandle file = CreateNewFile(temporary.c_str());
  if (file == NoFile) return false;
  // The length is passed in 16 bits, so the text must be shorter than 64 KB; WriteProjectSection
  // checks kProjectFileLimit before it calls. An empty text skips the write and still counts as
  // good.
  bool ok = text.empty() || WriteFileBytes(file, text.data(), static_cast<std::uint16_t>(text.size())) >= 0;
  ok = ok && FlushFile(file) == 0;
  // Closed before the rename or deletion, as Windows normally refuses both while a file is open.
  CloseFileHandle(file);
  if (!ok || RenameFile(temporary.c_str(), ProjectFilePath().c_str()) != 0) {
    DeleteFileByName(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

void FixProjectFilePath() { FixedPath() = FullPathName(kProjectFileName); }
const std::string& ProjectFilePath() { return FixedPath(); }

ProjectFileState ReadProjectText(std::string& text) {
  FileHandle file = OpenExistingFile(ProjectFilePath().c_str(), OpenRead);
  if (file == NoFile) return ProjectFileState::CannotOpen;
  // One byte more than the limit tells a file that is too large.
  text.assign(kProjectFileLimit + 1, '\0');
  std::int32_t n = ReadFileBytes(file, text.data(), static_cast<std::uint32_t>(text.size()));
  CloseFileHandle(file);
  // A failed read is reported like a failed open. In both later results text has been changed,
  // also when the file is Damaged.
  if (n < 0) return ProjectFileState::CannotOpen;
  text.resize(static_cast<std::size_t>(n));
  // A NUL would cut the text short where it is passed on as a C string, as the break list is.
  if (text.size() > kProjectFileLimit || text.find('\0') != std::string::npos) return ProjectFileState::Damaged;
  return ProjectFileState::Read;
}

void ReadStoredSection(std::string_view text, ProjectSection section) {
  std::optional<SectionSpan> span = FindSection(text, section);
  // A section whose span is not marked followed is left alone here, while ReadLayoutSection
  // applies it all the same.
  if (!span || !span->followed) return;
  std::string_view body = text.substr(span->body, span->end - span->body);
  switch (section) {
    case ProjectSection::Brk:
      ProjectBreakList(std::string(body).c_str());
      break;
    case ProjectSection::Opt:
      if (body.empty()) break;
      // Kept with exactly one CR LF in place of the line end it had, ready for SectionBody to
      // write out.
      ProjectOptText = std::string(WithoutLineEnd(body)) + "\r\n";
      // Each call adds the options in front again, so reading this section twice puts them into
      // OptionLine twice.
      PutInFrontOfOptionLine(WithoutLineEnd(body));
      break;
    case ProjectSection::Dir:
      // The folder is resolved now, so a later write of this section stores the actual path and no
      // longer @Current.
      if (body.empty() || WithoutLineEnd(body) == "@Current")
        LoadDirectory = CurrentDirectory();
      else
        LoadDirectory = WithoutLineEnd(body);
      break;
    case ProjectSection::Prj:
      if (!body.empty()) ProjectPrjText = std::string(body);
      break;
    default:
      break;
  }
}

// True means the section was found, even when none of its lines had a known key.
bool ReadLayoutSection(std::string_view text, ProjectSection section, bool barKeys) {
  std::optional<SectionSpan> span = FindSection(text, section);
  if (!span) return false;
  ApplyLayoutLines(SectionLines(text, *span), barKeys);
  return true;
}

bool WriteProjectSection(ProjectSection section) {
  std::string text;
  // The file is read afresh so that the other sections keep what they hold on disk. A file that is
  // missing, damaged or too large is not created or repaired: the call answers false and writes
  // nothing.
  if (ReadProjectText(text) != ProjectFileState::Read) return false;
  std::optional<std::string> written = ReplaceSection(text, section, SectionBody(section));
  // The limit is checked on the new text before anything is written, so a section that has grown
  // too large leaves the old file in place.
  return written && written->size() <= kProjectFileLimit && WriteWhole(*written);
}

}  // namespace melotax::ui
