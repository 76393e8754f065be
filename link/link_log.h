// The link's two text logs: the byte log VkdMon.log (every protocol byte and a line
// per operation, while its flag is on) and the error log VkdMon.err (entries for
// failed transfers, appended while its flag is on).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "link/link_clock.h"

namespace melotax {

enum class LogDirection : int { None = 0, Sent = 10, Received = 20 };
enum class LogKind : int { None = 0, Command = 1, Data = 2, Reply = 3 };
enum class LogTag : int { End = 0, Begin = 1, Info = 2 };

class LinkLog {
 public:
  // `directory` holds both files ("" = the current directory).
  LinkLog(LinkClock& clock, std::string directory);
  ~LinkLog();
  LinkLog(const LinkLog&) = delete;
  LinkLog& operator=(const LinkLog&) = delete;

  void VkdLogOpen(uint32_t portKind, uint32_t portValue, const std::string& product, const std::string& version);
  void VkdLogByte(LogDirection direction, LogKind kind, uint8_t byte, bool failed);
  void VkdLogApi(LogTag tag, const std::string& name, const std::string& label, uint32_t value);
  void VkdLogError(LogTag tag, const std::string& name, const std::string& label, uint32_t value);
  void VkdDeleteErrorLog();
  void VkdLogClose();

  bool byteLogFlag = false;
  bool errorLogFlag = false;
  const std::string& currentOpName() const { return currentOpName_; }
  bool byteLogOpen() const { return byteLog_ != nullptr; }
  std::string byteLogPath() const;
  std::string errorLogPath() const;

 private:
  void writeTimeStamp(std::FILE* f, const char* format);
  void writeEntry(std::FILE* f, LogTag tag, const std::string& name, const std::string& label, uint32_t value);

  LinkClock& clock_;
  std::string directory_;
  std::FILE* byteLog_ = nullptr;
  LogDirection lastDirection_ = LogDirection::None;
  LogKind lastKind_ = LogKind::None;
  int bytesOnLine_ = 0;
  std::string currentOpName_;
};

}  // namespace melotax
