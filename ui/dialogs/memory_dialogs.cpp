/*
 * Connects two dialogs to a memory window, with the command core as the parser of what is typed.
 * Each sends its address text through RunCoreCall and reads the result from the core's request
 * words only after an answer of 0. The address dialog closes once the window accepts; the entry
 * dialog stays open and is refilled for the next value.
 */
#include "ui/dialogs/memory_dialogs.h"

#include "kernel/task/core_call.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/windows/memory_window.h"

namespace melotax::ui {

namespace {
constexpr unsigned kAddressHelp = 1066;
constexpr unsigned kEnterHelp = 1027;
}  // namespace

MemAdrDialog::MemAdrDialog(TMemoryWindow& window) : TDialog(&window, IDD_MEMADDRESS, kAddressHelp), window_(window) {}

void MemAdrDialog::SetupDialog() {
  LoadCombo(IDC_MEMADDRESS, window_.AddressHistory);
  SetItemText(IDC_MEMUNITS, std::to_string(window_.UnitsPerLine()));
}

void MemAdrDialog::CmOk() {
  // The address in radix 16, the units a line in radix 10.
  const std::string text = AddComboHistory(IDC_MEMADDRESS, window_.AddressHistory) + "," + FieldText(IDC_MEMUNITS);
  // The core leaves the address in request word 0 and the units a line in word 1.
  if (RunCoreCall(text.c_str(), CoreCallKind::ReadAddressAndCount) != 0) return;
  CommandCore& core = Core();
  if (window_.SetAddress(core.RequestWord(0), core.RequestWord(1))) CloseDialog(IDOK);
}

MemEnterDialog::MemEnterDialog(TMemoryWindow& window) : TDialog(&window, IDD_MEMENTER, kEnterHelp), window_(window) {}

void MemEnterDialog::SetupDialog() {
  LoadCombo(IDC_MEMADDRESS, window_.AddressHistory);
  LoadCombo(IDC_MEMDATA, window_.DataHistory);
  const std::string* address = window_.AddressHistory.Selected();
  const std::string* data = window_.DataHistory.Selected();
  lastAddress_ = address ? *address : std::string();
  lastData_ = data ? *data : std::string();
  // The value is what the user types; the address is there already.
  SetFocus(Item(IDC_MEMDATA));
}

void MemEnterDialog::CmOk() {
  std::string address = FieldText(IDC_MEMADDRESS);
  std::string data = FieldText(IDC_MEMDATA);
  // Applying the same texts again leaves the histories as they are.
  if (address != lastAddress_ || data != lastData_) {
    AddComboHistory(IDC_MEMADDRESS, window_.AddressHistory);
    AddComboHistory(IDC_MEMDATA, window_.DataHistory);
  }
  if (RunCoreCall(address.c_str(), CoreCallKind::ReadAddressAndCount) != 0) return;
  // On success both strings hold the next unit's address and value, which the lines below show.
  if (window_.ApplyDataEntry(Core().RequestWord(0), address, data) != 0) return;
  SetItemText(IDC_MEMADDRESS, address);
  SendDlgItemMessageW(Handle(), IDC_MEMADDRESS, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
  SetItemText(IDC_MEMDATA, data);
  SetFocus(Item(IDC_MEMDATA));
  // The whole value is selected, so typing replaces it.
  SendDlgItemMessageW(Handle(), IDC_MEMDATA, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  // Remembering the refilled texts means that OK on untouched fields adds nothing to the
  // histories.
  lastAddress_ = address;
  lastData_ = data;
}

}  // namespace melotax::ui
