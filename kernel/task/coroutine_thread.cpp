// The coroutine as a second thread that runs only while the resumer waits.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kernel/task/coroutine.h"

namespace melotax {
namespace {

class ThreadCoroutine final : public Coroutine {
 public:
  explicit ThreadCoroutine(std::function<void()> entry) : entry_(std::move(entry)) {}

  ~ThreadCoroutine() override {
    if (thread_.joinable()) {
      if (!finished_) {
        cancelled_ = true;
        Resume();
      }
      thread_.join();
    }
  }

  void Resume() override {
    if (finished_) return;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    std::unique_lock lock(mutex_);
    taskTurn_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !taskTurn_; });
  }

  void Suspend() override {
    {
      std::unique_lock lock(mutex_);
      taskTurn_ = false;
      changed_.notify_all();
      changed_.wait(lock, [this] { return taskTurn_; });
    }
    if (cancelled_) throw CoroutineCancelled{};
  }

  bool Finished() const override { return finished_; }
  bool OnCoroutineStack() const override { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run() {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return taskTurn_; });
    }
    if (!cancelled_) {
      try {
        entry_();
      } catch (const CoroutineCancelled&) {
      }
    }
    std::unique_lock lock(mutex_);
    finished_ = true;
    taskTurn_ = false;
    changed_.notify_all();
  }

  std::function<void()> entry_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Written under the mutex; read by the side that holds the turn.
  bool taskTurn_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
};

}  // namespace

// A thread's stack is far larger than any minimum asked for here.
std::unique_ptr<Coroutine> MakeCoroutine(std::function<void()> entry, std::size_t /*stackBytes*/) {
  return std::make_unique<ThreadCoroutine>(std::move(entry));
}

}  // namespace melotax
