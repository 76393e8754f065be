/*
 * Derives one class from each framework type the program's windows build on, so that they depend
 * on these names and not on the framework's. Main window creation is the one behaviour replaced
 * here.
 */
#pragma once
// The thin layer between the window framework and the program's windows:
// each wrapper passes its constructor arguments through and adds nothing.
#include "ui/framework/application.h"
#include "ui/framework/edit_file.h"
#include "ui/framework/mdi.h"

namespace melotax {

class ZvWinApp : public win::Application {
 public:
  // The name is taken by value and moved on, so a temporary string is not copied.
  ZvWinApp(std::string name, HINSTANCE module) : Application(std::move(name), module) {}
  ~ZvWinApp() override = default;

 protected:
  // Creates nothing: a main window exists only if a derived class overrides this or one is set up
  // by other means.
  void InitMainWindow() override {}
};

class ZvMDIClient : public win::MdiClient {
 public:
  ZvMDIClient() = default;
  ~ZvMDIClient() override = default;
};

class ZvMDIFrame : public win::MdiFrame {
 public:
  ZvMDIFrame(const std::string& caption, UINT menuResource, win::MdiClient& client)
      : MdiFrame(caption, menuResource, client) {}
  ~ZvMDIFrame() override = default;
};

class ZvMDIChild : public win::MdiChild {
 public:
  // `clientWindow` may be left out; the base then receives null.
  ZvMDIChild(win::MdiClient& parent, const std::string& caption, win::Window* clientWindow = nullptr)
      : MdiChild(parent, caption, clientWindow) {}
  ~ZvMDIChild() override = default;
};

class ZvEditFile : public win::EditFile {
 public:
  ZvEditFile(win::Window* parent, int id, const std::string& fileName) : EditFile(parent, id, fileName) {}
  ~ZvEditFile() override = default;
};

}  // namespace melotax
