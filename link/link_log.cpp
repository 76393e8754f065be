/*
 * Writes two text logs that live differently. The byte log stays open from VkdLogOpen to
 * VkdLogClose, and while byteLog_ is null VkdLogByte and VkdLogApi write nothing; the error log is
 * opened, appended to and closed for each entry. Successive bytes of one direction and kind share
 * a labelled run, which the last direction, the last kind and the byte count keep track of.
 * Entries are flushed as they are written, so the file is current even if the program stops
 * abruptly.
 */
#include "link/link_log.h"

namespace melotax {

namespace {

constexpr int kBytesPerLine = 25;
constexpr unsigned kLastPortKindCom = 8;

// The three texts are all seven characters wide, which keeps the names behind them in one column.
const char* tagText(LogTag tag) {
  switch (tag) {
    case LogTag::Begin:
      return "BEGIN {";
    case LogTag::End:
      return "} END  ";
    default:
      return "  INFO ";
  }
}

char kindLetter(LogKind kind) {
  switch (kind) {
    case LogKind::Command:
      return 'C';
    case LogKind::Data:
      return 'D';
    default:
      return 'R';
  }
}

}  // namespace

LinkLog::LinkLog(LinkClock& clock, std::string directory) : clock_(clock), directory_(std::move(directory)) {}

LinkLog::~LinkLog() {
  // A log still open here is closed without the end line that VkdLogClose writes.
  if (byteLog_) std::fclose(byteLog_);
}

std::string LinkLog::byteLogPath() const { return directory_.empty() ? "VkdMon.log" : directory_ + "/VkdMon.log"; }
std::string LinkLog::errorLogPath() const { return directory_.empty() ? "VkdMon.err" : directory_ + "/VkdMon.err"; }

// The format must take four unsigned numbers: hour, minute, second, millisecond.
void LinkLog::writeTimeStamp(std::FILE* f, const char* format) {
  const LogTime t = clock_.localTime();
  std::fprintf(f, format, t.hour, t.minute, t.second, t.millisecond);
}

void LinkLog::writeEntry(std::FILE* f, LogTag tag, const std::string& name, const std::string& label, uint32_t value) {
  // The line break leads the entry because a run of bytes leaves its line unfinished.
  writeTimeStamp(f, "\n%02u:%02u:%02u.%03u: ");
  std::fprintf(f, "%s %s %s - %08X", tagText(tag), name.c_str(), label.c_str(), static_cast<unsigned>(value));
  std::fflush(f);
}

void LinkLog::VkdLogOpen(uint32_t portKind, uint32_t portValue, const std::string& product,
                         const std::string& version) {
  if (byteLog_) std::fclose(byteLog_);
  byteLog_ = std::fopen(byteLogPath().c_str(), "w");
  if (!byteLog_) return;
  std::fprintf(byteLog_, "# %s  Ver %s\n# Logging file\n#\n", product.c_str(), version.c_str());
  const LogTime t = clock_.localTime();
  std::fprintf(byteLog_, "#   DATE: %04u/%02u/%02u", t.year, t.month, t.day);
  std::fprintf(byteLog_, "  TIME: %02u:%02u:%02u.%03u\n", t.hour, t.minute, t.second, t.millisecond);
  if (portKind >= 1 && portKind <= kLastPortKindCom) {
    // portValue counts hundreds: 96 on port 1 prints "COM1 - 9600".
    std::fprintf(byteLog_, "#   PORT: COM%d - %d\n", static_cast<int>(portKind), static_cast<int>(portValue * 100));
  } else {
    std::fprintf(byteLog_, "#   PORT: BUS    \n");
  }
  std::fprintf(byteLog_, "#\n");
  // The byte log's flag is read here and not per byte, so changing it later takes effect at the
  // next VkdLogOpen.
  if (!byteLogFlag) {
    // The file still shows who opened the link, even with logging off.
    std::fprintf(byteLog_, "\n# Don't Logging\n");
    std::fclose(byteLog_);
    byteLog_ = nullptr;
  } else {
    std::fflush(byteLog_);
  }
  // None differs from Sent and Received, so the first byte starts a labelled line.
  lastDirection_ = LogDirection::None;
  lastKind_ = LogKind::None;
}

void LinkLog::VkdLogByte(LogDirection direction, LogKind kind, uint8_t byte, bool failed) {
  if (!byteLog_) return;
  if (!failed && direction == lastDirection_ && kind == lastKind_) {
    std::fprintf(byteLog_, "%02X ", byte);
    // The labelled byte already counted as 1, so the first line of a run holds 25 bytes like those
    // after it.
    if (++bytesOnLine_ == kBytesPerLine) {
      writeTimeStamp(byteLog_, "\n%02u:%02u:%02u.%03u:          ");
      bytesOnLine_ = 0;
    }
  } else {
    // A failed byte always starts a line of its own.
    lastDirection_ = direction;
    lastKind_ = kind;
    bytesOnLine_ = 1;
    writeTimeStamp(byteLog_, "\n%02u:%02u:%02u.%03u: ");
    std::fprintf(byteLog_, "%s(%c-%c) %02X ", direction == LogDirection::Sent ? "SND" : "RCV", failed ? 'F' : 'T',
                 kindLetter(kind), byte);
  }
  std::fflush(byteLog_);
}

void LinkLog::VkdLogApi(LogTag tag, const std::string& name, const std::string& label, uint32_t value) {
  // Kept even with the byte log closed, since error entries use it to name the operation that
  // failed.
  if (tag == LogTag::Begin) currentOpName_ = name + ":";
  if (byteLog_) writeEntry(byteLog_, tag, name, label, value);
}

void LinkLog::VkdLogError(LogTag tag, const std::string& name, const std::string& label, uint32_t value) {
  if (!errorLogFlag) return;
  std::FILE* f = std::fopen(errorLogPath().c_str(), "a");
  if (!f) return;
  writeEntry(f, tag, name, label, value);
  std::fclose(f);
}

void LinkLog::VkdDeleteErrorLog() { std::remove(errorLogPath().c_str()); }

void LinkLog::VkdLogClose() {
  if (!byteLog_) return;
  std::fprintf(byteLog_, "\n\n# End of Logging\n");
  std::fclose(byteLog_);
  byteLog_ = nullptr;
}

}  // namespace melotax
