// The field dialog's data side over a fake set of controls: the fill, the
// read-back on OK, clicks and the enable chains.
#include "debug/fields/field_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/services/error_report.h"
#include "tests/debug/fake_field_window.h"

namespace melotax {
namespace {

constexpr std::uint16_t Type(FieldKind kind, std::uint16_t bits = 0) {
  return static_cast<std::uint16_t>(KindNumber(kind) | bits);
}

int fills = 0, clicks = 0, reads = 0;
// Shows the descriptor's value on a fill, counts the calls of each mode and refuses a read when
// the text is "bad". The return value steers the dialog: FieldFailed asks for a refill after a
// click, but keeps the dialog open after a read.
int ValueCallback(FieldWindow* window, std::uint16_t control, FieldMode mode, std::uint32_t value) {
  switch (mode) {
    case FieldMode::Fill:
      ++fills;
      window->SetText(control, std::to_string(value));
      return FieldUpdateChain;
    case FieldMode::Click:
      ++clicks;
      return FieldFailed;  // asks for a refill
    case FieldMode::Read:
      ++reads;
      return window->GetText(control, 32) == "bad" ? FieldFailed : 1;
  }
  return 1;
}

class FieldDialogTest : public ::testing::Test {
 protected:
  // The error state and the counters are global and outlive a test, so leftovers would upset the
  // checks for exact counts and for a failure without a message.
  void SetUp() override {
    ErrorFlag = 0;
    ErrorWord = 0;
    LinkErrorText[0] = '\0';
    fills = clicks = reads = 0;
  }

  std::uint8_t masked8 = 0x12, mask8 = 0xF0;
  std::uint16_t hex16 = 0x1EEF;
  std::uint32_t hex32 = 0x1234, low = 0x9ABCDEF0, high = 0x12345678, dec = 12345;
  std::uint32_t flags = 0x4, choice = 1, combo = 2, word = 0, wordValue = 0, group = 0xCAFE;
  std::uint32_t shown = 0x1234;
  double real = 1.25;
  // Rows with a data pointer use the fixture value it points at. Row order matters: an enable
  // chain runs from a FieldEnables row to the next FieldEndsChain row, and UpdateFieldEnables
  // takes a row index. The three rows for control 33 make up one combo box, one row per item with
  // the value that item stands for.
  std::vector<FieldDescriptor> fields = {
      {nullptr, 20, "M:", Type(FieldKind::Masked8), &masked8, nullptr, 0, &mask8},
      {nullptr, 21, nullptr, Type(FieldKind::Hex16, FieldSmallFont), &hex16, nullptr, 4},
      {nullptr, 22, "A=", Type(FieldKind::Hex32), &hex32, nullptr, 4},
      {nullptr, 23, nullptr, Type(FieldKind::Hex64), &low, nullptr, 0, &high},
      {nullptr, 24, nullptr, Type(FieldKind::Dec32), &dec},
      {nullptr, 25, nullptr, Type(FieldKind::Double), &real},
      {nullptr, 26, nullptr, Type(FieldKind::Group32), &group},
      {"ON", 30, nullptr, Type(FieldKind::Flags32, FieldEnables), &flags, nullptr, 0x4},
      {nullptr, 31, nullptr, Type(FieldKind::Radio32), &choice, nullptr, 0},
      {nullptr, 32, nullptr, Type(FieldKind::Radio32, FieldEndsChain), &choice, nullptr, 1},
      {nullptr, 33, "zero", Type(FieldKind::Combo32), &combo, nullptr, 0},
      {nullptr, 33, "one", Type(FieldKind::Combo32), &combo, nullptr, 1},
      {nullptr, 33, "two", Type(FieldKind::Combo32), &combo, nullptr, 2},
      {nullptr, 34, nullptr, Type(FieldKind::Word32, FieldValueFollows | FieldEnables), &word, nullptr, 0},
      {nullptr, 35, nullptr, Type(FieldKind::Dec32, FieldEndsChain), &wordValue},
      {nullptr, 36, nullptr, Type(FieldKind::Callback), nullptr, ValueCallback, 7},
      {nullptr, 37, nullptr, Type(FieldKind::Text), const_cast<char*>("label")},
      {nullptr, 38, nullptr, Type(FieldKind::Hex32, FieldDisabled), &shown, nullptr, 2},
  };
  // Controls come into being on first access, enabled and unchecked, so a check on an untouched
  // control sees those defaults.
  FakeFieldWindow window;
};

TEST_F(FieldDialogTest, FillShowsEveryKindAsItsControlDoes) {
  FieldDialog dialog(window, fields);
  dialog.ShowFields(true);
  auto& c = window.controls;
  // Mask F0 marks the high nibble of 12 as known, so the 1 is shown and the 2 becomes X.
  EXPECT_EQ(c[20].text, "M:XX1X");  // four nibbles, the bits above the byte not given
  EXPECT_EQ(c[21].text, "1EEF");
  EXPECT_TRUE(c[21].smallFont);
  EXPECT_EQ(c[22].text, "A=1234");
  // high supplies the upper eight digits and low the lower eight.
  EXPECT_EQ(c[23].text, "123456789ABCDEF0");
  EXPECT_EQ(c[24].text, "12345");
  EXPECT_EQ(c[25].text, "1.25");
  EXPECT_EQ(c[26].text, "0000CAFE");
  EXPECT_TRUE(c[30].checked);
  EXPECT_FALSE(c[31].checked);
  // Both radio buttons share one value, and the button whose constant equals it is checked: choice
  // is 1, the constant of 32.
  EXPECT_TRUE(c[32].checked);
  EXPECT_EQ(c[33].items, (std::vector<std::string>{"zero", "one", "two"}));
  EXPECT_EQ(c[33].selection, 2);
  EXPECT_FALSE(c[34].checked);  // the word equals its constant
  EXPECT_EQ(c[36].text, "7");
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(c[37].text, "label");
  // The 2 in this row does not shorten the text: all four digits of 1234 are shown.
  EXPECT_EQ(c[38].text, "1234");
  EXPECT_FALSE(c[38].enabled);
  dialog.ShowFields(false);
  EXPECT_EQ(c[33].items.size(), 3u);  // items are added once
}

TEST_F(FieldDialogTest, OkReadsEveryControlBack) {
  FieldDialog dialog(window, fields);
  dialog.ShowFields(true);
  auto& c = window.controls;
  // The typed text keeps the row's prefix. In X5 the high nibble is unknown and the low one known,
  // so the byte becomes 05 and its mask 0F.
  c[20].text = "M:X5";
  c[21].text = "12";
  // A hexadecimal field takes an expression, not just digits: 10+1 gives 11, all in hexadecimal.
  c[22].text = "A=P:10+1";
  c[23].text = "fedcba9876543210";
  c[24].text = "-3";
  c[25].text = "2.5e1";
  c[26].text = "77";
  c[30].checked = false;
  // Both radio rows refer to choice. The checked one stores its constant 0, and the unchecked one
  // must not overwrite it with 1.
  c[31].checked = true;
  c[32].checked = false;
  c[33].selection = 0;
  c[34].checked = true;
  c[35].text = "99";
  ASSERT_EQ(dialog.ReadFields(10), 1);
  EXPECT_EQ(masked8, 0x05);
  EXPECT_EQ(mask8, 0x0F);
  EXPECT_EQ(hex16, 0x12);
  EXPECT_EQ(hex32, 0x11u);
  EXPECT_EQ(high, 0xFEDCBA98u);
  EXPECT_EQ(low, 0x76543210u);
  EXPECT_EQ(dec, static_cast<std::uint32_t>(-3));
  EXPECT_EQ(real, 25.0);
  EXPECT_EQ(group, 0x77u);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(choice, 0u);
  EXPECT_EQ(combo, 0u);
  EXPECT_EQ(wordValue, 99u);
  EXPECT_EQ(reads, 1);
}

TEST_F(FieldDialogTest, AnUncheckedWordStoresItsConstantAndSkipsItsValue) {
  FieldDialog dialog(window, fields);
  word = 3;
  wordValue = 3;
  dialog.ShowFields(true);
  window.controls[34].checked = false;
  // This text would fail if it were read, so the successful result shows that control 35 was
  // passed over.
  window.controls[35].text = "not a number";
  ASSERT_EQ(dialog.ReadFields(10), 1);
  EXPECT_EQ(word, 0u);
}

TEST_F(FieldDialogTest, AValueThatFailsKeepsTheDialogOpenWithMessageOne) {
  FieldDialog dialog(window, fields);
  dialog.ShowFields(true);
  window.controls[22].text = "A=12G";
  // G is not a hexadecimal digit. The 0 keeps the dialog open, and the message waits in
  // LinkErrorText, marked by ErrorWord, while ErrorFlag stays clear.
  EXPECT_EQ(dialog.ReadFields(10), 0);
  EXPECT_EQ(ErrorFlag, 0);
  EXPECT_EQ(ErrorWord, ErrorWordLinkText);
  // LoadMessage fills MessageText, so it has to run before the comparison.
  LoadMessage(MsgDataError);
  EXPECT_STREQ(LinkErrorText, MessageText);
}

TEST_F(FieldDialogTest, ACallbackThatRefusesKeepsTheDialogOpenQuietly) {
  FieldDialog dialog(window, fields);
  dialog.ShowFields(true);
  window.controls[36].text = "bad";
  // A refusal by the callback leaves no message behind, so the 0 is the only sign of it here.
  EXPECT_EQ(dialog.ReadFields(10), 0);
  EXPECT_EQ(ErrorWord, 0);
  EXPECT_EQ(LinkErrorText[0], '\0');
}

TEST_F(FieldDialogTest, ClicksCallCallbacksAndStoreWords) {
  FieldDialog dialog(window, fields);
  dialog.ShowFields(true);
  // Opening the dialog has already filled the fields, so the refill is measured from this count.
  const int before = fills;
  dialog.ControlNotified(36, kFieldNotifyClick);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(fills, before + 1);   // a refused click refills the fields
  dialog.ControlNotified(36, 2);  // other notifications are ignored
  EXPECT_EQ(clicks, 1);
  window.controls[34].checked = true;
  dialog.ControlNotified(34, kFieldNotifyClick);
  EXPECT_EQ(word, 0u);
  window.controls[34].checked = false;
  // A value other than the constant makes the store on unchecking visible.
  word = 5;
  dialog.ControlNotified(34, kFieldNotifyClick);
  EXPECT_EQ(word, 0u);  // unchecking stores the constant
}

TEST_F(FieldDialogTest, EnableChainsFollowTheCheckBoxes) {
  FieldDialog dialog(window, fields);
  dialog.ShowFields(true);
  auto& c = window.controls;
  EXPECT_TRUE(c[31].enabled);
  EXPECT_TRUE(c[32].enabled);
  // Changing the fake control does nothing by itself; the click notification makes the dialog walk
  // the chain from 30 through 32.
  c[30].checked = false;
  dialog.ControlNotified(30, kFieldNotifyClick);
  EXPECT_FALSE(c[31].enabled);
  EXPECT_FALSE(c[32].enabled);
  EXPECT_TRUE(c[33].enabled);  // the chain ended at 32
  // The word's check box governs its value: on enables it, off (the word at
  // its constant) enables the box alone.
  c[34].checked = true;
  // 13 is the row index of control 34 in the table, not a control id. The direct call updates the
  // chain without a click.
  dialog.UpdateFieldEnables(13);
  EXPECT_TRUE(c[35].enabled);
  c[34].checked = false;
  dialog.UpdateFieldEnables(13);
  EXPECT_FALSE(c[35].enabled);
}

// Runs without the fixture, so it dirties the error state itself before the call has to clear it.
TEST(FieldDialogRun, ClearsTheErrorStateAndCountsAsCancelledWithoutAFrontEnd) {
  ErrorFlag = 1;
  LinkErrorText[0] = 'x';
  EXPECT_EQ(RunFieldDialog(110, 88, {}), 0);
  EXPECT_EQ(ErrorFlag, 0);
  EXPECT_EQ(LinkErrorText[0], '\0');
}

}  // namespace
}  // namespace melotax
