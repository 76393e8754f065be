#pragma once
// A coroutine on a Windows fiber: the command task runs on its own stack and
// hands the thread back at each yield.
#include <cstddef>
#include <functional>

namespace melotax::win {

class FiberTask {
 public:
  explicit FiberTask(std::function<void()> body, std::size_t stackBytes = 0x20000);
  ~FiberTask();
  FiberTask(const FiberTask&) = delete;
  FiberTask& operator=(const FiberTask&) = delete;

  // GUI side: runs the task until it next yields (or its body returns).
  void SwitchIn();
  // Task side: returns to the GUI side's SwitchIn; does nothing outside the task.
  void YieldOut();
  // Runs a call on the GUI side's stack (Windows calls that may dispatch
  // messages or need a deep stack); the call must not yield. Outside the task
  // it simply runs.
  void RunOnGuiStack(const std::function<void()>& call);
  bool InTask() const { return inTask_; }
  bool Finished() const { return finished_; }

 private:
  static void __stdcall Entry(void* self);

  std::function<void()> body_;
  const std::function<void()>* guiCall_ = nullptr;
  void* taskFiber_ = nullptr;
  void* guiFiber_ = nullptr;
  bool convertedThread_ = false;
  bool inTask_ = false;
  bool finished_ = false;
};

}  // namespace melotax::win
