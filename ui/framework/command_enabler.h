#pragma once
#include <windows.h>

namespace melotax::win {

// Asks the response tables whether a command is available now; menus and
// bars implement the answer.
class CommandEnabler {
 public:
  explicit CommandEnabler(UINT id) : id_(id) {}
  virtual ~CommandEnabler() = default;
  UINT Id() const { return id_; }
  virtual void Enable(bool on) = 0;
  virtual void SetCheck(bool on) = 0;
  virtual void SetText(const char* cp932) = 0;

 private:
  UINT id_;
};

// Enabler of one item of a pop-up menu.
class MenuItemEnabler : public CommandEnabler {
 public:
  MenuItemEnabler(HMENU menu, UINT position, UINT id) : CommandEnabler(id), menu_(menu), position_(position) {}
  void Enable(bool on) override;
  void SetCheck(bool on) override;
  void SetText(const char* cp932) override;

 private:
  HMENU menu_;
  UINT position_;
};

}  // namespace melotax::win
