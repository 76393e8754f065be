// Monitor commands and the texts of result codes.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "link/emulator_link.h"

namespace melotax {

namespace {

// Carries out the commands a caller sends to the link and turns result codes into texts.
// LumCommand() takes the first byte of the buffer as the command and answers in the same buffer.
// Its log switches go into both options_ and log_, because LumOpen() sets the log flags from
// options_ again. LumGetErrorString() maps stop codes to the shared texts and copies part of what
// it reports to the error log.
constexpr size_t kKeywordLimit = 15;
constexpr int kCp0Cause = 13;

// Stop codes 172 to 179 (160 + the bit of a stop cause) and the texts they share.
uint32_t mapStopCode(uint32_t code) {
  // For example, 0x80000 is bit 19, so it arrives as 179 and shares the forced-break text with
  // 173, the code of 0x2000. Code 175, a step end, is returned as it is.
  switch (code) {
    case 172:
      return LumStopHardwareBreak;
    case 173:
      return LumStopForceBreak;
    case 174:
      return LumStopSoftwareBreak;
    case 176:
      return LumStopUnknownException;
    case 177:
      return LumStopExceptionTrap;
    case 179:
      return LumStopForceBreak;
    default:
      return code;
  }
}

}  // namespace

uint32_t EmulatorLink::LumCommand(std::string& buffer, uint32_t argument) {
  static const char* kName = "LumCommand()";
  log_.VkdLogApi(LogTag::Begin, kName, "vkderr", monitor_.linkError());
  if (refuses(kName)) return monitor_.linkError();
  // An empty buffer counts as command 0.
  const uint8_t code = buffer.empty() ? 0 : static_cast<uint8_t>(buffer[0]);
  // The only command that returns a length and leaves text in the buffer; the others clear it and
  // return 0.
  if (code == kMonitorCommandVersion) {
    buffer = monitor_.linkVersionText();
    log_.VkdLogApi(LogTag::Info, "INFO        ", buffer, 0);
    log_.VkdLogApi(LogTag::End, kName, "command", static_cast<uint32_t>(buffer.size()));
    return static_cast<uint32_t>(buffer.size());
  }
  if (code == kMonitorCommandText) {
    const std::string text = buffer.substr(1);
    log_.VkdLogApi(LogTag::Info, "INFO        ", text, argument);
    // The keyword must match as a whole, in either case: "logoff" works, but "logoff " with a
    // trailing blank does not. Unmatched text changes nothing and still returns 0.
    std::string keyword = text.substr(0, std::min(text.size(), kKeywordLimit));
    std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (keyword == "LOGOFF") {
      log_.VkdLogClose();
      log_.byteLogFlag = options_.byteLog = false;
    } else if (keyword == "LOGON") {
      // Closing first lets the switch be given while a log is already open.
      log_.VkdLogClose();
      log_.byteLogFlag = options_.byteLog = true;
      log_.VkdLogOpen(options_.portKind, options_.portValue, environment_.versionTexts.product,
                      environment_.versionTexts.version);
      // The entry at the top was written before this log was opened, so it is repeated to give the
      // closing entry its partner.
      log_.VkdLogApi(LogTag::Begin, kName, "vkderr", monitor_.linkError());
    } else if (keyword == "ERROFF") {
      log_.errorLogFlag = options_.errorLog = false;
    } else if (keyword == "ERRON") {
      log_.errorLogFlag = options_.errorLog = true;
    }
  }
  buffer.clear();
  log_.VkdLogApi(LogTag::End, kName, "command", 0);
  return 0;
}

uint32_t EmulatorLink::LumGetErrorString(uint32_t code, std::string& text) {
  const uint32_t linkError = monitor_.linkError();
  log_.VkdLogApi(LogTag::Begin, "LumGetErrorString()", "VkdError", linkError);
  const uint32_t mapped = mapStopCode(code);
  char buffer[kLumErrorTextSize];
  if (const char* known = LumErrorText(mapped, japanese_)) {
    std::snprintf(buffer, sizeof buffer, "%s", known);
    if (mapped == LumStopExceptionTrap || mapped == LumStopUnknownException) {
      // Bits 2 to 6 of the Cause register hold the exception code: a value of 0x20 gives 8, shown
      // as code=00000008.
      const uint32_t exceptionCode = (monitor_.cp0()[kCp0Cause] >> 2) & 0x1F;
      const size_t used = std::char_traits<char>::length(buffer);
      // Appends after the known text within the room that is left, so a long text is cut instead
      // of overrunning the buffer.
      std::snprintf(buffer + used, sizeof buffer - used, " code=%08X", static_cast<unsigned>(exceptionCode));
    }
  } else {
    // Shows the caller's own code as a signed number, so 0xFFFFFFFF appears as -1.
    std::snprintf(buffer, sizeof buffer, "UnKnown error.(%d)", static_cast<int>(code));
  }
  text = buffer;
  // Codes up to 20 and codes without a text go to the error log; the stop causes and the address
  // range refusal, 21 to 27, do not.
  if (mapped <= LumErrSequence || LumErrorText(mapped, false) == nullptr) {
    log_.VkdLogError(LogTag::Begin, log_.currentOpName(), "LumGetErr...", linkError);
    log_.VkdLogError(LogTag::Info, text, "", mapped);
    log_.VkdLogError(LogTag::End, "LumGetErr...", "noo", code);
  }
  log_.VkdLogApi(LogTag::End, "LumGetErrorString()", text, mapped);
  return 0;
}

}  // namespace melotax
