/*
 * A dialog is driven by a table that ties each control to a variable. ShowFields copies the
 * variables into the controls, ControlNotified reacts to the user in between, and ReadFields
 * copies the controls back and decides whether the dialog may close. Table order carries meaning:
 * it numbers combo items, places a value field after the check box that governs it, and forms the
 * chains of followers that UpdateFieldEnables switches on and off.
 */
#include "debug/fields/field_dialog.h"

#include <cstdio>
#include <cstring>

#include "access/target_link.h"
#include "debug/fields/field_editor.h"
#include "debug/fields/masked_value.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"

namespace melotax {

// Until a front end is installed, running a dialog shows nothing and returns 0.
FieldDialogRunner FieldDialogFrontEnd = [](std::uint16_t, std::uint16_t, FieldTable) { return 0; };

namespace {

std::string Formatted(const char* format, const char* label, std::uint32_t a, std::uint32_t b = 0) {
  char text[64];
  // Both numbers are passed even if the format uses one, as printf ignores surplus arguments. Text
  // beyond 63 characters is cut.
  std::snprintf(text, sizeof text, format, label, a, b);
  return text;
}

bool ChecksFollowers(const FieldDescriptor& field) { return (field.type & (FieldEnables | FieldEnablesInverted)) != 0; }

}  // namespace

std::string FieldValueText(const FieldDescriptor& field) {
  const char* label = field.label != nullptr ? field.label : "";
  // Masked64 and Double are read through their own pointers further down, and kinds without a
  // value are not loaded here.
  const std::uint32_t value =
      IsValueKind(field.Kind()) && field.Kind() != FieldKind::Masked64 && field.Kind() != FieldKind::Double
          ? LoadField(field)
          : 0;
  switch (field.Kind()) {
    case FieldKind::Masked8:
    case FieldKind::Masked16:
      // Masked bytes use the same width of 4 as masked 16-bit values.
      return label + FormatMaskedValue(value, LoadFieldMask(field), 4);
    case FieldKind::Masked32:
      return label + FormatMaskedValue(value, LoadFieldMask(field), 8);
    case FieldKind::Masked64: {
      const std::uint64_t v = *static_cast<const std::uint64_t*>(field.variable);
      const std::uint64_t m = *static_cast<const std::uint64_t*>(field.second);
      // The upper half comes first, each half formatted with its own part of the mask.
      return label + FormatMaskedValue(static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(m >> 32), 8) +
             FormatMaskedValue(static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(m), 8);
    }
    case FieldKind::Hex8:
      return Formatted("%s%02X", label, value);
    case FieldKind::Hex16:
      // For hex kinds field.value chooses the number of digits: the value 5 is shown as "05" when
      // it is 2, otherwise as "0005".
      return Formatted(field.value == 2 ? "%s%02X" : "%s%04X", label, value);
    case FieldKind::Hex32:
      return Formatted(field.value == 2 ? "%s%02X" : field.value == 4 ? "%s%04X" : "%s%08X", label, value);
    case FieldKind::Hex64:
      // The upper word lies behind second and the lower one behind variable.
      return Formatted("%s%08X%08X", label, *static_cast<const std::uint32_t*>(field.second),
                       *static_cast<const std::uint32_t*>(field.variable));
    case FieldKind::Dec8:
    case FieldKind::Dec16:
      return Formatted("%s%d", label, value);
    case FieldKind::Dec32:
      return Formatted("%s%d", label, value);
    case FieldKind::Double: {
      char text[64];
      std::snprintf(text, sizeof text, "%s%.8g", label, *static_cast<const double*>(field.variable));
      return text;
    }
    case FieldKind::Group32:
      return Formatted("%s%08X", label, value);
    default:
      return label;
  }
}

// The item number is the count of earlier combo entries with the same control: three entries for
// one control get 0, 1 and 2. This matches the items as long as they keep the order in which
// ShowFields added them.
int FieldDialog::ComboIndex(std::size_t index) const {
  int n = 0;
  for (std::size_t i = 0; i < index; ++i)
    if (IsComboKind(table_[i].Kind()) && table_[i].control == table_[index].control) ++n;
  return n;
}

bool FieldDialog::IsSelected(std::size_t index) {
  const FieldDescriptor& field = table_[index];
  // Entries of one combo box share a control, so the selected item has to be compared with this
  // entry's own number.
  if (IsComboKind(field.Kind())) return window_.ComboSelection(field.control) == ComboIndex(index);
  return window_.IsChecked(field.control);
}

void FieldDialog::ShowField(std::size_t index, bool first) {
  const FieldDescriptor& field = table_[index];
  const FieldKind kind = field.Kind();
  if (field.type & FieldSmallFont) window_.SetSmallFont(field.control);
  if (field.type & FieldDisabled) window_.Enable(field.control, false);
  if (IsValueKind(kind)) {
    window_.SetText(field.control, FieldValueText(field));
  } else if (IsFlagKind(kind)) {
    // One common bit is enough: a mask of 6 with a variable of 2 shows as checked.
    window_.SetChecked(field.control, (LoadField(field) & field.value) != 0);
    // Must follow SetChecked, because the followers are switched by the state of the control, not
    // by the variable.
    if (ChecksFollowers(field)) UpdateFieldEnables(index);
  } else if (IsRadioKind(kind)) {
    window_.SetChecked(field.control, LoadField(field) == field.value);
    if (ChecksFollowers(field)) UpdateFieldEnables(index);
  } else if (IsComboKind(kind)) {
    // Items are added on the first fill alone, or each refresh would append them again. The item
    // must exist before it can be selected.
    if (first) window_.AddComboItem(field.control, field.label != nullptr ? field.label : "");
    if (LoadField(field) == field.value) window_.SelectComboItem(field.control, ComboIndex(index));
  } else if (IsWordKind(kind)) {
    // For word kinds field.value is the constant that means off, so the box is checked when the
    // variable holds anything else.
    window_.SetChecked(field.control, LoadField(field) != field.value);
    if (ChecksFollowers(field)) UpdateFieldEnables(index);
  } else if (IsCallbackKind(kind)) {
    if (field.callback(&window_, field.control, FieldMode::Fill, field.value) == FieldUpdateChain)
      UpdateFieldEnables(index);
  } else if (kind == FieldKind::Text) {
    window_.SetText(field.control, static_cast<const char*>(field.variable));
  }
}

void FieldDialog::ShowFields(bool first) {
  for (std::size_t i = 0; i < table_.size(); ++i) ShowField(i, first);
}

bool FieldDialog::ReadField(std::size_t& index, std::uint16_t button, bool& stayOpen) {
  const FieldDescriptor& field = table_[index];
  const FieldKind kind = field.Kind();
  if (IsValueKind(kind)) {
    std::string text = window_.GetText(field.control, kFieldTextLimit);
    // The label the fill put before the value is not part of it.
    const std::size_t labelLength = field.label != nullptr ? std::strlen(field.label) : 0;
    // The label is removed only if it is still there, so a value typed over the whole text is
    // accepted as well.
    if (labelLength > 0 && text.compare(0, labelLength, field.label) == 0) text.erase(0, labelLength);
    char buffer[kFieldTextLimit + 1] = {};
    text.copy(buffer, kFieldTextLimit);
    // The parser reads from the global cursor, which ReadFields restores once the loop is over.
    ParseCursor = buffer;
    if (!ParseFieldValue(field)) return false;
    SkipBlanks();
    if (*ParseCursor != '\0') {
      // Leftover text after a valid value, such as a second word, rejects the field.
      ErrorFlag = ErrFailed;
      return false;
    }
  } else if (IsFlagKind(kind)) {
    const std::uint32_t bits = LoadField(field);
    // Other flags in the same variable are kept: with bits 5 and value 4, clearing the box stores
    // 1.
    StoreField(field, window_.IsChecked(field.control) ? bits | field.value : bits & ~field.value);
  } else if (IsChoiceKind(kind)) {
    // An entry that is not selected stores nothing, so it cannot overwrite what the selected one
    // stored.
    if (IsSelected(index)) StoreField(field, field.value);
  } else if (IsWordKind(kind)) {
    if (!window_.IsChecked(field.control)) {
      StoreField(field, field.value);
      // The index is a reference to the loop counter of ReadFields, which thereby passes over the
      // next entry without parsing its text.
      ++index;  // the value field it governs keeps the constant
    }
  } else if (IsCallbackKind(kind)) {
    // A callback without a control is not run on reading, and one tied to kFieldOnEmptyOrOk runs
    // only for that button.
    if (field.control == 0 || (field.control == kFieldOnEmptyOrOk && button != kFieldOnEmptyOrOk)) return true;
    if (field.callback(&window_, field.control, FieldMode::Read, field.value) == FieldFailed) {
      // Cleared so that ReadFields adds no message of its own; the dialog just stays open.
      ErrorFlag = 0;
      stayOpen = true;
      return false;
    }
  }
  return ErrorFlag == 0;
}

int FieldDialog::ReadFields(std::uint16_t button) {
  char* const savedCursor = ParseCursor;
  bool stayOpen = false;
  // Stops at the first field that fails. Fields before it have already been stored.
  for (std::size_t i = 0; i < table_.size(); ++i)
    if (!ReadField(i, button, stayOpen)) break;
  ParseCursor = savedCursor;
  if (ErrorFlag) {
    // A text already set during reading is kept; otherwise the message for the error number is
    // loaded.
    if (LinkErrorText[0] == '\0') {
      LoadMessage(ErrorFlag);
      SetLinkErrorText(MessageText);
    }
    SetError(ErrorWordLinkText, ErrorKind::Raw);
    // ReadField judges success by this flag, so a leftover error would make the next attempt fail.
    ErrorFlag = 0;
    stayOpen = true;
  }
  // 0 keeps the dialog open, 1 lets it close.
  return stayOpen ? 0 : 1;
}

void FieldDialog::ControlNotified(std::uint16_t control, int notification) {
  if (notification != kFieldNotifyClick && notification != kFieldNotifySelect && notification != kFieldNotifyOther)
    return;
  for (std::size_t i = 0; i < table_.size(); ++i) {
    const FieldDescriptor& field = table_[i];
    if (field.control != control) continue;
    const FieldKind kind = field.Kind();
    // Brings the variables up to date with the controls before the callback looks at them.
    if (kind == FieldKind::CallbackReadFirst) ReadFields(0);
    if (kind == FieldKind::Callback || kind == FieldKind::CallbackReadFirst ||
        (kind == FieldKind::CallbackOnChange && notification == kFieldNotifySelect)) {
      // A failed click puts the variables' values back into the controls, without adding combo
      // items again.
      if (field.callback(&window_, control, FieldMode::Click, field.value) == FieldFailed) ShowFields(false);
    } else if (IsWordKind(kind)) {
      // Stored at once, because UpdateFieldEnables judges such a box among the followers by its
      // variable.
      StoreField(field, window_.IsChecked(control) ? 0 : field.value);
    }
    if (ChecksFollowers(field)) UpdateFieldEnables(i);
    // The first entry with this control handles the notification; later entries sharing it are not
    // visited.
    return;
  }
}

// Walks the entries after the owner and gives them its state, until one marked FieldEndsChain or
// the end of the table. Entries marked FieldDisabled stay disabled whatever the owner says.
void FieldDialog::UpdateFieldEnables(std::size_t index) {
  const FieldDescriptor& owner = table_[index];
  bool state = IsSelected(index);
  std::size_t j = index + 1;
  if (owner.type & FieldEnablesInverted) {
    state = !state;
    // An inverted choice leaves the entry right after it alone: an owner at 3 starts its chain at
    // 5.
    if (IsChoiceKind(owner.Kind())) ++j;
  }
  for (; j < table_.size(); ++j) {
    const FieldDescriptor& field = table_[j];
    if (field.type & FieldDisabled) {
      window_.Enable(field.control, false);
    } else if (state && IsWordKind(field.Kind()) && (field.type & FieldValueFollows) &&
               LoadField(field) == field.value) {
      // The check box is off: the value it governs stays disabled.
      window_.Enable(field.control, true);
      if (field.type & FieldEndsChain) return;
      ++j;
    } else {
      window_.Enable(field.control, state);
      // When enabling, a follower that is itself an unselected switch ends the walk, so what
      // depends on it is not enabled. When disabling, the walk goes on through its followers too.
      if (state && (field.type & FieldEnables) && !IsSelected(j)) return;
    }
    if (table_[j].type & FieldEndsChain) return;
  }
}

int RunFieldDialog(std::uint16_t dialogId, std::uint16_t helpContext, FieldTable table) {
  // Errors from earlier commands are dropped first, since ReadFields would otherwise report them
  // as the dialog's own.
  ErrorFlag = 0;
  LinkErrorText[0] = '\0';
  return FieldDialogFrontEnd(dialogId, helpContext, table);
}

}  // namespace melotax
