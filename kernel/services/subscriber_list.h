// A hook that several subsystems listen to: each installer adds its own
// function, and a call runs every one of them. Subscribers must not depend
// on one another's order.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace melotax {

template <typename... Args>
class SubscriberList {
 public:
  using Subscriber = std::function<void(Args...)>;

  void Add(Subscriber subscriber) { subscribers_.push_back(std::move(subscriber)); }
  void operator()(Args... args) const {
    for (const Subscriber& subscriber : subscribers_) subscriber(args...);
  }
  bool Empty() const { return subscribers_.empty(); }

 private:
  std::vector<Subscriber> subscribers_;
};

}  // namespace melotax
