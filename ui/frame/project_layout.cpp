#include "ui/frame/project_layout.h"

#include <array>
#include <string>

#include "debug/run/run_control.h"
#include "kernel/services/error_report.h"
#include "kernel/services/string_table.h"
#include "ui/app/app_state.h"
#include "ui/app/emulator_start.h"
#include "ui/app/mdi_app.h"
#include "ui/app/message_box.h"
#include "ui/app/version_info.h"
#include "ui/frame/frame_state.h"
#include "ui/frame/mdi_client.h"
#include "ui/framework/mdi.h"
#include "ui/project/project_file.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

namespace {

constexpr std::uint16_t kDamagedProjectFile = 2392;
constexpr int kTopZOrder = 12;

// The program's version texts, read with the layout.
void ReadVersionTexts() {
  QVVer version;
  VersionTexts = {};
  version.GetProductName(VersionTexts.productName);
  version.GetFileVersion(VersionTexts.fileVersion);
  version.GetLegalCopyright(VersionTexts.legalCopyright);
}

// The file's text, or the default layout in its place when the file is
// damaged (said once a run); false when there is no file.
bool ProjectText(std::string& text) {
  static bool damageReported = false;
  switch (ReadProjectText(text)) {
    case ProjectFileState::Read:
      return true;
    case ProjectFileState::CannotOpen:
      ShowMessageBox(MainFrameHandle(), "Can't Open " + ProjectFilePath(), ErrorCaption, MB_ICONSTOP | MB_TASKMODAL);
      return false;
    case ProjectFileState::Damaged:
      break;
  }
  if (!damageReported) {
    damageReported = true;
    std::string message(StringText(kDamagedProjectFile));
    message.replace(message.find("%s"), 2, ProjectFilePath());
    ShowMessageBox(MainFrameHandle(), message, ErrorCaption, MB_ICONEXCLAMATION | MB_TASKMODAL);
  }
  text = std::string(kProjectSectionNames[0]) + "\r\n" + std::string(kDefaultLayout) + "%END\r\n";
  return true;
}

// The windows take their records again: the show state and font of all of
// them, then their places, from the bottom of the stack up.
void ApplyLayoutToWindows() {
  std::array<TQVWindow*, kTopZOrder> stack{};
  for (int z = 1; z <= kTopZOrder; ++z)
    for (int kind = 0; kind < kWindowKinds; ++kind)
      if (WindowSettingsTable()[static_cast<std::size_t>(kind)].zOrder == z) {
        TQVWindow* w = WindowTable[static_cast<std::size_t>(kind)];
        if (w && w->Handle()) stack[static_cast<std::size_t>(z - 1)] = w;
        break;
      }
  for (int mode : {1, 2})
    for (TQVWindow* w : stack)
      if (w) w->ApplySettings(mode);
}

win::MdiClient* FrameClient() {
  auto* frame = dynamic_cast<win::MdiFrame*>(MainFrame);
  return frame ? &frame->Client() : nullptr;
}

}  // namespace

void ReadProjectSection(unsigned argument) {
  const auto section = static_cast<ProjectSection>(argument & 0xFF);
  std::string text;
  if (!ProjectText(text)) {
    // Without its file the program does not start; later, the layout stays.
    if (!WindowsCreated) ExitFlag = ExitClosing;
    return;
  }
  switch (section) {
    case ProjectSection::Brk:
    case ProjectSection::Opt:
    case ProjectSection::Dir:
    case ProjectSection::Prj:
      ReadStoredSection(text, section);
      return;
    case ProjectSection::Sys:
    case ProjectSection::Usr1:
    case ProjectSection::Usr2:
    case ProjectSection::Usr3:
      break;
    case ProjectSection::Trc:
    case ProjectSection::End:
      return;
  }
  bool found = ReadLayoutSection(text, section, argument == 0);
  if (argument == 0) {
    // The start: whatever the file holds, the link opens.
    ReadVersionTexts();
    if (!StartEmulatorLink()) ExitFlag = ExitClosing;
    return;
  }
  if (!found || !WindowsCreated) return;
  ApplyLayoutToWindows();
  // Placing the windows moved their records: the file's values again, then
  // the re-layout for the client's present size.
  if (ProjectText(text)) ReadLayoutSection(text, section, false);
  if (win::MdiClient* client = FrameClient()) RescaleWindowLayout(*client);
}

bool WriteProjectSectionOrSay(ProjectSection section) {
  if (section == ProjectSection::Sys)
    if (auto* app = dynamic_cast<TMDIApp*>(win::Application::Current())) app->StoreBarLayout();
  if (WriteProjectSection(section)) return true;
  ShowMessageBox(MainFrameHandle(), "Can't Write " + ProjectFilePath(), ErrorCaption, MB_ICONSTOP | MB_TASKMODAL);
  return false;
}

void SaveProjectAtExit() {
  WindowSettings& frame = WindowSettingsTable()[kFrameRecord];
  if (frame.showState == kShowNormal && MainFrame && MainFrame->Handle()) {
    RECT r{};
    GetWindowRect(MainFrame->Handle(), &r);
    frame.rect = FromRect(r);
  }
  // The sections in turn; after a failure the others would fail alike, and
  // one box says so.
  for (ProjectSection s : {ProjectSection::Sys, ProjectSection::Brk, ProjectSection::Opt, ProjectSection::Dir,
                           ProjectSection::Prj, ProjectSection::End})
    if (!WriteProjectSectionOrSay(s)) break;
  CloseTarget();
}

}  // namespace melotax::ui
