// The register, TLB and FPU dialogs' fields: filled from the register images,
// read back on OK; the TLB entry's named fields for the command and dialog.
#include "debug/registers/register_fields.h"

#include <gtest/gtest.h>

#include "access/register_image.h"
#include "debug/fields/field_editor.h"
#include "debug/registers/register_lines.h"
#include "debug/registers/register_table.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"
#include "tests/debug/fake_field_window.h"

namespace melotax {
namespace {

constexpr int kRowT0 = 8;
constexpr int kRowEntryHi = 44;

class RegisterFields : public ::testing::Test {
 protected:
  // The images, view options and error words are globals shared by all tests in the program, so
  // each test starts them from zero.
  void SetUp() override {
    RegisterImage = {};
    FpuImage = {};
    RegViewOptions = 0;
    ErrorFlag = 0;
    ErrorWord = 0;
  }
  void TearDown() override { RegViewOptions = 0; }
  ScriptedFieldDialog user;
};

TEST_F(RegisterFields, TheRegisterDialogShowsTheValueAndTakesTheNewOne) {
  RegisterRowAt(kRowT0).Low() = 0x55AA;
  // The scripted answer must be in place before the edit call, which runs the dialog to its end
  // and returns; `filled` then holds what the dialog showed before the typing.
  user.typed[kRegisterValueControl] = "1234abcd";
  EXPECT_TRUE(EditRegisterInDialog(kRowT0));
  EXPECT_EQ(user.dialogId, kRegisterDialog);
  EXPECT_EQ(user.helpContext, kRegisterDialogHelp);
  EXPECT_EQ(user.filled.controls[kRegisterValueControl].text, "000055AA");
  EXPECT_EQ(user.filled.controls[kRegisterLabelControl].text, RegisterLabel(kRowT0));
  EXPECT_EQ(RegisterRowAt(kRowT0).Low(), 0x1234ABCDu);
}

// Sixteen digits split into two words: 0000000100000002 puts 1 in the high word and 2 in the low
// one.
TEST_F(RegisterFields, TheSixtyFourBitViewEditsBothWords) {
  RegViewOptions = RegView64;
  RegisterRowAt(kRowEntryHi).High() = 0xFFFFFFFF;
  RegisterRowAt(kRowEntryHi).Low() = 0x80000000;
  user.typed[kRegisterValueControl] = "0000000100000002";
  EXPECT_TRUE(EditRegisterInDialog(kRowEntryHi));
  EXPECT_EQ(user.filled.controls[kRegisterValueControl].text, "FFFFFFFF80000000");
  EXPECT_EQ(RegisterRowAt(kRowEntryHi).High(), 1u);
  EXPECT_EQ(RegisterRowAt(kRowEntryHi).Low(), 2u);
}

// One digit more than 64 bits can hold makes the edit return false, and the old 7 is still in the
// register.
TEST_F(RegisterFields, ABadValueKeepsTheDialogOpenAndTheRegister) {
  RegisterRowAt(kRowT0).Low() = 7;
  user.typed[kRegisterValueControl] = "12345678901234567";  // 17 digits
  EXPECT_FALSE(EditRegisterInDialog(kRowT0));
  EXPECT_EQ(RegisterRowAt(kRowT0).Low(), 7u);
  EXPECT_EQ(ErrorWord, ErrorWordLinkText);  // message 1 in the status bar
}

TEST_F(RegisterFields, ReadOnlyRegistersOpenNoDialog) {
  EXPECT_FALSE(EditRegisterInDialog(0));
  EXPECT_EQ(user.runs, 0);
}

TEST_F(RegisterFields, TheFpuDialogEditsFcr31AndRegisters) {
  user.typed[kRegisterValueControl] = "01000003";
  EXPECT_TRUE(EditFpuRegisterInDialog(0));
  EXPECT_EQ(user.filled.controls[kRegisterLabelControl].text, "FCR31");
  EXPECT_EQ(FpuImage.fcr31, 0x01000003u);
  SetFpuValue(2, 1.5);
  user.typed[kRegisterValueControl] = "-2.25";
  EXPECT_TRUE(EditFpuRegisterInDialog(3));
  EXPECT_EQ(user.filled.controls[kRegisterLabelControl].text, "F2  ");
  EXPECT_EQ(user.filled.controls[kRegisterValueControl].text, "1.500000e+00");
  EXPECT_EQ(FpuValue(2), -2.25);
  // Trailing text spoils the whole number: 1.5 is not stored, and F2 keeps the -2.25 of the edit
  // before.
  user.typed[kRegisterValueControl] = "1.5x";
  EXPECT_FALSE(EditFpuRegisterInDialog(3));
  EXPECT_EQ(FpuValue(2), -2.25);
}

TEST_F(RegisterFields, TlbFieldsAreNamedAndPositional) {
  TlbRecord entry;
  entry.index = 5;
  entry.pageMask = 0x1FE000;
  entry.entryHi = 0x80400012;
  TlbFieldSet set(entry);
  std::vector<char> text;
  // One assignment has an equals sign and capitals, the other a blank and small letters; both
  // forms must be accepted, in an order other than that of the fields.
  for (const char c : std::string("ENTRYLO1=1005F,entrylo0 1001F")) text.push_back(c);
  text.push_back('\0');
  // ParseCursor points into the vector, so the text needs its closing zero and must not grow or go
  // away before the parse is done.
  ParseCursor = text.data();
  ASSERT_EQ(ParseFieldAssignments(set.fields()), 1);
  set.StoreInto(entry);
  // Fields the text does not name keep the values the set was built with, so StoreInto gives back
  // the old page mask and EntryHi.
  EXPECT_EQ(entry.pageMask, 0x1FE000u);
  EXPECT_EQ(entry.entryHi, 0x80400012u);
  EXPECT_EQ(entry.entryLo0, 0x1001Fu);
  EXPECT_EQ(entry.entryLo1, 0x1005Fu);
  // The dialog shows the names beside the values.
  FakeFieldWindow window;
  FieldDialog dialog(window, set.fields());
  dialog.ShowFields(true);
  EXPECT_EQ(window.controls[131].text, "PageMask");
  EXPECT_EQ(window.controls[121].text, "001FE000");
  EXPECT_EQ(window.controls[124].text, "0001005F");
}

}  // namespace
}  // namespace melotax
