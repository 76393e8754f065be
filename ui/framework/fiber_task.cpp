#include "ui/framework/fiber_task.h"

#include <windows.h>

namespace melotax::win {

FiberTask::FiberTask(std::function<void()> body, std::size_t stackBytes) : body_(std::move(body)) {
  taskFiber_ = CreateFiber(stackBytes, &FiberTask::Entry, this);
}

FiberTask::~FiberTask() {
  if (taskFiber_) DeleteFiber(taskFiber_);
  if (convertedThread_) ConvertFiberToThread();
}

void __stdcall FiberTask::Entry(void* p) {
  auto* self = static_cast<FiberTask*>(p);
  try {
    self->body_();
  } catch (...) {
    // An exception must never cross the fiber boundary; the task just ends.
  }
  self->finished_ = true;
  // A fiber must not return; park here for good.
  for (;;) self->YieldOut();
}

void FiberTask::SwitchIn() {
  // While the task waits for a call on the GUI stack it cannot be resumed.
  if (!taskFiber_ || finished_ || inTask_ || guiCall_) return;
  if (!guiFiber_) {
    if (IsThreadAFiber()) {
      // The inline TEB read trips a false bounds warning in the MinGW headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
      guiFiber_ = GetCurrentFiber();
#pragma GCC diagnostic pop
    } else {
      guiFiber_ = ConvertThreadToFiber(nullptr);
      convertedThread_ = true;
    }
  }
  inTask_ = true;
  SwitchToFiber(taskFiber_);
  // The task came back either yielding or asking for a call on this stack.
  while (guiCall_) {
    (*guiCall_)();
    guiCall_ = nullptr;
    inTask_ = true;
    SwitchToFiber(taskFiber_);
  }
}

void FiberTask::RunOnGuiStack(const std::function<void()>& call) {
  if (!inTask_) {
    call();
    return;
  }
  guiCall_ = &call;
  inTask_ = false;
  SwitchToFiber(guiFiber_);
}

void FiberTask::YieldOut() {
  if (!inTask_) return;
  inTask_ = false;
  SwitchToFiber(guiFiber_);
}

}  // namespace melotax::win
