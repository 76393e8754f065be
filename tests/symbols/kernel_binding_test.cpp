#include <gtest/gtest.h>

#include "kernel/arguments.h"
#include "kernel/error_report.h"
#include "kernel/statement.h"
#include "kernel/subsystem_hooks.h"
#include "kernel_binding.h"

namespace melotax {
namespace {

class KernelBinding : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Hooks;
        savedTarget_ = EvalTargetHooks;
        InstallSymbolHooks();
        Hooks.InitSymbolDb();
        ErrorFlag = 0;
        Radix = 16;
    }
    void TearDown() override {
        Hooks = saved_;
        EvalTargetHooks = savedTarget_;
        SetNumberEvaluator(nullptr);
        ErrorFlag = 0;
    }
    SubsystemHooks saved_;
    EvaluatorTargetHooks savedTarget_;
};

TEST_F(KernelBinding, NumericArgumentsGoThroughTheEvaluator) {
    Symbols().globals.Add("main", 0x80001000, 0);
    Hooks.AfterCommand();
    const char* end = nullptr;
    EXPECT_EQ(EvaluateNumber("main+10", &end), 0x80001010u);
    EXPECT_EQ(ErrorFlag, 0);
    EXPECT_STREQ(end, "");
    EXPECT_EQ(EvaluateNumber("(2*3))", &end), 6u);  // a stray ')' ends the expression
    EXPECT_STREQ(end, ")");
    Radix = 10;
    EXPECT_EQ(EvaluateNumber("10", &end), 10u);
    LastErrorCode = 0xFFFE;
    EXPECT_EQ(EvaluateNumber("__ERR__", &end), 0xFFFFFFFEu);
    LastErrorCode = 0;
}

TEST_F(KernelBinding, EvaluatorErrorsSetTheErrorFlag) {
    const char* end = nullptr;
    EvaluateNumber("(1", &end);
    EXPECT_EQ(ErrorFlag, 1);
}

TEST_F(KernelBinding, TargetHooksReachMemoryAndRegisters) {
    EvalTargetHooks.readRegister = [](unsigned n) { return n == 32 ? 0x80000400u : 0u; };
    EvalTargetHooks.readTarget = [](uint32_t address, uint8_t* out, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) out[i] = uint8_t(address + i);
        return true;
    };
    const char* end = nullptr;
    EXPECT_EQ(EvaluateNumber("_PC", &end), 0x80000400u);
    EXPECT_EQ(EvaluateNumber("*10", &end), 0x13121110u);
}

TEST_F(KernelBinding, AfterCommandSortsTheSymbolIndex) {
    Symbols().globals.Add("b", 0x200, 0);
    Symbols().globals.Add("a", 0x100, 0);
    EXPECT_EQ(Symbols().globals.State(), SymbolIndexState::NeedsSort);
    Hooks.AfterCommand();
    EXPECT_EQ(Symbols().globals.State(), SymbolIndexState::InOrder);
    EXPECT_EQ(Symbols().AddressToSymbol(0x104, true), "a+4");
}

}  // namespace
}  // namespace melotax
