#pragma once
// Response tables: message or command id to member handler, with enablers for
// command ids. A class searches its own table, then its base's (see Window::Find).
#include <vector>

#include "ui/framework/command_enabler.h"
#include "ui/framework/message.h"

namespace melotax::win {

template <class T>
class ResponseTable {
 public:
  using MessageHandler = void (T::*)(Message&);
  using CommandHandler = void (T::*)();
  using Enabler = void (T::*)(CommandEnabler&);

  ResponseTable& On(UINT message, MessageHandler handler) {
    messages_.push_back({message, handler});
    return *this;
  }
  ResponseTable& OnCommand(UINT id, CommandHandler handler, Enabler enabler = nullptr) {
    commands_.push_back({id, handler, enabler});
    return *this;
  }

  // Runs the handler for the message; false when the table has none.
  bool Dispatch(T& self, Message& m) const {
    if (IsCommand(m)) {
      for (const auto& c : commands_)
        if (c.id == CommandId(m) && c.handler) {
          (self.*c.handler)();
          return true;
        }
      return false;
    }
    for (const auto& e : messages_)
      if (e.message == m.id) {
        (self.*e.handler)(m);
        return true;
      }
    return false;
  }

  // Answers the enabler: its own enabler when there is one, else enabled when
  // a handler exists. False when the table does not know the command.
  bool Enable(T& self, CommandEnabler& ce) const {
    for (const auto& c : commands_)
      if (c.id == ce.Id()) {
        if (c.enabler)
          (self.*c.enabler)(ce);
        else
          ce.Enable(true);
        return true;
      }
    return false;
  }

 private:
  struct MessageEntry {
    UINT message;
    MessageHandler handler;
  };
  struct CommandEntry {
    UINT id;
    CommandHandler handler;
    Enabler enabler;
  };
  std::vector<MessageEntry> messages_;
  std::vector<CommandEntry> commands_;
};

}  // namespace melotax::win
