#include "kernel/services/system_error_box.h"

#include <string>
#include <vector>

#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/polling.h"
#include "tests/kernel/service_test_support.h"

namespace melotax {
namespace {

// One run of the box: the waiting error, the answers given, what each retry
// leaves behind (a new deferred error, ExitFlag), and what must come of it.
struct BoxCase {
  const char* name;
  std::uint16_t deferred;
  std::vector<bool> answers;        // Yes (true) or No, in order
  std::vector<std::uint16_t> left;  // deferred error each retry leaves (0 none)
  bool retryEnds = false;           // the (first) retry sets ExitFlag
  // Expected: the boxes' texts by string id (0x802 stands for "first text + 802").
  std::vector<std::uint16_t> boxes;
  int retries = 0;
  SystemErrorResult result = SystemErrorResult::None;
  std::uint16_t hangNotice = 0;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint16_t kAsk = 0x802;

// clang-format off
const BoxCase kCases[] = {
    {"Nothing", 0, {}, {}, false, {}, 0, SystemErrorResult::None},
    {"RunFailedOnlyInforms", 808, {}, {}, false, {808}, 0, SystemErrorResult::Informed},
    {"ResetOnlyInforms", 809, {}, {}, false, {809}, 0, SystemErrorResult::Informed},
    {"NoKeepsTheSession", 800, {false}, {}, false, {kAsk}, 0, SystemErrorResult::Declined},
    {"YesRetriesOnce", 800, {true}, {0}, false, {kAsk}, 1, SystemErrorResult::Retried},
    {"AMessageIdAsksToo", 35, {true}, {0}, false, {kAsk}, 1, SystemErrorResult::Retried},
    {"AFailedRetryAsksAgainWithTheFirstText", 800, {true, true}, {2, 0}, false, {kAsk, kAsk}, 2,
     SystemErrorResult::Retried},
    {"NoAfterAFailedRetry", 800, {true, false}, {2}, false, {kAsk, kAsk}, 1, SystemErrorResult::Declined},
    {"ARetryThatHangsOnlyInforms", 800, {true}, {809}, false, {kAsk, 809}, 1, SystemErrorResult::Informed},
    {"ARetryThatEndsTheProgram", 800, {true}, {0}, true, {kAsk}, 1, SystemErrorResult::Closing},
    {"AHangNoticeSetsHangNotice", 0x8000 | 800, {true}, {0}, false, {kAsk}, 1, SystemErrorResult::HangNoticed, 1},
};
// clang-format on

class SystemErrorBoxTest : public ServiceTest, public ::testing::WithParamInterface<BoxCase> {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    saved_ = Hooks.InitTargetEnvironment;
    HangNotice = 0;
  }
  void TearDown() override {
    Hooks.InitTargetEnvironment = saved_;
    HangNotice = 0;
    ServiceTest::TearDown();
  }
  std::function<void(int)> saved_;
};

TEST_P(SystemErrorBoxTest, ShowsAsksAndRetries) {
  const BoxCase& c = GetParam();
  for (bool answer : c.answers) front_.ScriptBoxAnswer(answer);
  std::vector<int> modes;
  Hooks.InitTargetEnvironment = [&](int mode) {
    KeyEvent.deferredError = c.left[modes.size()];
    if (c.retryEnds) ExitFlag = ExitClosing;
    modes.push_back(mode);
  };
  TargetRunState = 1;
  KeyEvent.deferredError = c.deferred;

  EXPECT_EQ(ShowSystemErrorBox(), c.result);

  const std::string asked = DeferredErrorText(c.deferred & 0x7FFF) + "\n" + std::string(StringText(802));
  std::vector<std::string> expected;
  for (std::uint16_t box : c.boxes) expected.push_back(box == kAsk ? asked : DeferredErrorText(box));
  EXPECT_EQ(front_.boxes(), expected);
  EXPECT_EQ(modes, std::vector<int>(static_cast<std::size_t>(c.retries), 1));
  EXPECT_EQ(KeyEvent.deferredError, 0);
  EXPECT_EQ(HangNotice, c.hangNotice);
  // A retry counts the target as stopped; a box that only informs leaves it.
  EXPECT_EQ(TargetRunState, c.retries > 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Errors, SystemErrorBoxTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace melotax
