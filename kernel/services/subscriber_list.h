// A hook that several subsystems listen to: each installer adds its own
// function under its own name, and a call runs every one of them.
// Subscribers must not depend on one another's order.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace melotax {

template <typename... Args>
class SubscriberList {
 public:
  using Subscriber = std::function<void(Args...)>;

  // Installing again replaces the installer's earlier function, so that a
  // second start of a session never runs one listener twice.
  void Add(std::string owner, Subscriber subscriber) {
    auto same = std::find_if(subscribers_.begin(), subscribers_.end(),
                             [&](const Entry& entry) { return entry.owner == owner; });
    if (same != subscribers_.end())
      same->subscriber = std::move(subscriber);
    else
      subscribers_.push_back({std::move(owner), std::move(subscriber)});
  }
  void operator()(Args... args) const {
    for (const Entry& entry : subscribers_) entry.subscriber(args...);
  }
  bool Empty() const { return subscribers_.empty(); }

 private:
  struct Entry {
    std::string owner;
    Subscriber subscriber;
  };
  std::vector<Entry> subscribers_;
};

}  // namespace melotax
