// A coroutine with its own stack: the GUI side resumes it, it yields back.
// Exactly one side runs at any time. Two implementations: a Win32 fiber in
// the Windows build, a thread with a strict hand-off elsewhere.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace melotax {

class Coroutine {
 public:
  virtual ~Coroutine() = default;
  // GUI side: runs the coroutine until it yields or its entry returns.
  virtual void Resume() = 0;
  // Coroutine side: gives control back to the resumer.
  virtual void Suspend() = 0;
  virtual bool Finished() const = 0;
  // True while the calling code runs on the coroutine's own stack.
  virtual bool OnCoroutineStack() const = 0;
};

// Thrown by Suspend when the coroutine is destroyed while suspended, so that
// its stack unwinds; the entry wrapper catches it. Task code never catches it.
struct CoroutineCancelled {};

// The stack holds at least stackBytes.
std::unique_ptr<Coroutine> MakeCoroutine(std::function<void()> entry, std::size_t stackBytes);

}  // namespace melotax
