#include "ui/app/mdi_app.h"

#include <commdlg.h>

#include "resources/resource_ids.h"
#include "ui/app/app_state.h"
#include "ui/frame/frame_state.h"
#include "ui/frame/main_frame.h"
#include "ui/ide/ide_link.h"

namespace melotax {

namespace {
constexpr char kApplicationName[] = "QV_WIN";
}

const win::ResponseTable<TMDIApp>& TMDIApp::Responses() {
  static const auto table = win::ResponseTable<TMDIApp>().OnCommand(CM_EXIT, &TMDIApp::CmExit);
  return table;
}

TMDIApp::TMDIApp(HINSTANCE instance) : ZvWinApp(kApplicationName, instance) {}

TMDIApp::~TMDIApp() {
  // The frame goes first: it still refers to the client and the bar.
  SetMainWindow(nullptr);
}

bool TMDIApp::Find(win::Message& m) { return Responses().Dispatch(*this, m) || ZvWinApp::Find(m); }
bool TMDIApp::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || ZvWinApp::FindEnabler(ce);
}

void TMDIApp::InitMainWindow() {
  client_ = std::make_unique<ZvMDIClient>();
  auto frame = std::make_unique<ui::QV_Frame>(AppTitle, IDR_MAINMENU, *client_);
  frame->SetIcon(IDI_MELOTAX);
  HintMode = 2;
  statusBar_ = std::make_unique<win::MessageBar>(*frame);
  frame->Insert(*statusBar_, win::DockSide::Bottom, CM_STATUSBAR);
  frame->TrackMenuSelection(statusBar_.get());
  ui::StatusLine = statusBar_.get();
  LoadDialogData.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_SHOWHELP;
  SetMainWindow(std::move(frame));
  ui::LoadIdeLink(Instance(), 0);
}

void TMDIApp::CmExit() {
  if (MainWindow()) MainWindow()->CloseWindow();
}

}  // namespace melotax
