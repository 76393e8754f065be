// The command task's coroutine as a Win32 fiber: one thread, two stacks.
#include <windows.h>

#include "kernel/task/coroutine.h"

namespace melotax {
namespace {

// Address space kept for the task's stack beyond the committed part, so deep
// evaluator recursion cannot run off the end.
constexpr SIZE_T kStackReserve = 1024 * 1024;

class FiberCoroutine final : public Coroutine {
 public:
  FiberCoroutine(std::function<void()> entry, std::size_t stackBytes) : entry_(std::move(entry)) {
    fiber_ = CreateFiberEx(stackBytes, stackBytes > kStackReserve ? stackBytes : kStackReserve, 0, &Start, this);
  }

  ~FiberCoroutine() override {
    if (fiber_ == nullptr) return;
    if (started_ && !finished_) {
      cancelled_ = true;
      Resume();
    }
    DeleteFiber(fiber_);
    if (convertedThread_) ConvertFiberToThread();
  }

  void Resume() override {
    if (finished_ || fiber_ == nullptr) return;
    if (!IsThreadAFiber()) {
      ConvertThreadToFiber(nullptr);
      convertedThread_ = true;
    }
    resumer_ = GetCurrentFiber();
    started_ = true;
    onFiber_ = true;
    SwitchToFiber(fiber_);
    onFiber_ = false;
  }

  void Suspend() override {
    onFiber_ = false;
    SwitchToFiber(resumer_);
    onFiber_ = true;
    if (cancelled_) throw CoroutineCancelled{};
  }

  bool Finished() const override { return finished_; }
  bool OnCoroutineStack() const override { return onFiber_; }

 private:
  static VOID WINAPI Start(LPVOID self) { static_cast<FiberCoroutine*>(self)->Run(); }

  void Run() {
    if (!cancelled_) {
      try {
        entry_();
      } catch (const CoroutineCancelled&) {
      }
    }
    finished_ = true;
    onFiber_ = false;
    // A fiber's entry must never return; stay parked until deleted.
    for (;;) SwitchToFiber(resumer_);
  }

  std::function<void()> entry_;
  LPVOID fiber_ = nullptr;
  LPVOID resumer_ = nullptr;
  bool started_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
  bool onFiber_ = false;
  bool convertedThread_ = false;
};

}  // namespace

std::unique_ptr<Coroutine> MakeCoroutine(std::function<void()> entry, std::size_t stackBytes) {
  return std::make_unique<FiberCoroutine>(std::move(entry), stackBytes);
}

}  // namespace melotax
