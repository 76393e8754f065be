// Open, close, initialise and reset, and the shape every operation shares.
#include "link/emulator_link.h"

namespace melotax {

namespace {

// Opens, closes, initialises and resets the link, and holds the helpers that the other operations
// use at their start and end. openFlag_ pairs LumOpen() with LumClose(), so the driver is opened
// once however often LumOpen() is called. initDone_ splits LumInit() into a first call that
// touches only the logs and later calls that reconnect. Failures collect in monitor_ as its link
// error, which finish() logs and hands back as the result.
constexpr uint32_t kCloseWaitMs = 500;
constexpr int kCp0Config = 16;
constexpr uint32_t kConfigBigEndian = 1u << 15;

// Runs inside the constructor's initialiser list, so environment_ and ownClock_ must be
// constructed before log_. The clock made for a null pointer is written back into the environment,
// which gives log_ and monitor_ the same one.
LinkClock& clockOf(LinkEnvironment& environment, std::unique_ptr<LinkClock>& own) {
  if (environment.clock == nullptr) {
    own = std::make_unique<SystemLinkClock>();
    environment.clock = own.get();
  }
  return *environment.clock;
}

}  // namespace

EmulatorLink::EmulatorLink(LinkEnvironment environment, LinkOptions options)
    : environment_(std::move(environment)),
      options_(options),
      log_(clockOf(environment_, ownClock_), environment_.logDirectory),
      monitor_(environment_.driver, *environment_.clock, log_, options_) {
  log_.byteLogFlag = options_.byteLog;
  log_.errorLogFlag = options_.errorLog;
}

// Only the low byte of the state blocks an operation: kLinkStepping (2) refuses, while a stop flag
// such as 0x8000 does not.
bool EmulatorLink::refuses(const char* name) {
  if (monitor_.linkError() == 0 && (monitor_.linkState() & 0xFF) == 0) return false;
  log_.VkdLogApi(LogTag::End, name, "status", monitor_.linkState());
  return true;
}

uint32_t EmulatorLink::finish(const char* name, const char* label) {
  log_.VkdLogApi(LogTag::End, name, label, monitor_.linkError());
  return monitor_.linkError();
}

void EmulatorLink::logArgument(int blankWidth, const char* label, uint32_t value) {
  log_.VkdLogApi(LogTag::Info, std::string(static_cast<size_t>(blankWidth), ' '), label, value);
}

// Reads the link's register copy, so both callers run it after VkdResetRegisters(). A clear bit 15
// selects little endian.
void EmulatorLink::setByteOrderFromConfig() {
  monitor_.setTargetLittleEndian((monitor_.cp0()[kCp0Config] & kConfigBigEndian) == 0);
}

EmulatorHandle EmulatorLink::LumOpen(LumOpenParams& params) {
  log_.byteLogFlag = options_.byteLog;
  log_.errorLogFlag = options_.errorLog;
  log_.VkdLogOpen(options_.portKind, options_.portValue, environment_.versionTexts.product,
                  environment_.versionTexts.version);
  log_.VkdLogApi(LogTag::Begin, "LumOpen()", "ComDev", options_.portKind);
  if (params.japanese != 0) japanese_ = true;
  params.errorCode = 0;
  EmulatorHandle handle = 1;
  if (!openFlag_) {
    if (monitor_.openDriver("LumOpen()   ") != 0) {
      params.errorCode = static_cast<uint16_t>(monitor_.linkError());
      handle = 0;
    } else {
      // Set before the connect, so that LumClose() still closes the driver when the connect fails.
      openFlag_ = true;
      if (monitor_.VkdConnect(true) != 0) {
        params.errorCode = static_cast<uint16_t>(monitor_.linkError());
        handle = 0;
      }
    }
  }
  log_.VkdLogApi(LogTag::End, "LumOpen()", "vkderr", monitor_.linkError());
  return handle;
}

uint32_t EmulatorLink::LumClose() {
  log_.VkdLogApi(LogTag::Begin, "LumClose()", "openflag", openFlag_);
  if (openFlag_) {
    // With an error pending, nothing more is said to the monitor, but the driver and the log are
    // still closed below.
    if (monitor_.linkError() == 0) {
      monitor_.VkdSndCommand(MonitorCommand::EndConversation);
      monitor_.liftPlantedWords();
    }
    monitor_.pushOutput();
    monitor_.VkdDelay(kCloseWaitMs);
    monitor_.closeDriver();
    openFlag_ = false;
  }
  log_.VkdLogApi(LogTag::End, "LumClose()", "openflag", openFlag_);
  log_.VkdLogClose();
  return 0;
}

uint32_t EmulatorLink::LumInit() {
  log_.VkdLogApi(LogTag::Begin, "LumInit()", "vkderr", monitor_.linkError());
  if (!initDone_) {
    // The first call of a program run starts a fresh error log.
    log_.VkdDeleteErrorLog();
    initDone_ = true;
  } else {
    // Later calls end the old conversation first, connect anew, and only then bring breaks,
    // registers and byte order back to their start.
    monitor_.VkdSndCommand(MonitorCommand::EndConversation);
    monitor_.VkdConnect(true);
    monitor_.VkdClearBreaks();
    monitor_.VkdResetRegisters();
    setByteOrderFromConfig();
  }
  return finish("LumInit()", "vkderr");
}

uint32_t EmulatorLink::LumReset() {
  log_.VkdLogApi(LogTag::Begin, "LumReset()", "vkderr", monitor_.linkError());
  monitor_.VkdSndCommand(MonitorCommand::EndConversation);
  monitor_.VkdConnect(false);
  // Only step breaks are removed here, whereas LumInit() clears the breaks as a whole.
  monitor_.VkdRemoveBreak(0, BreakKind::Step);
  monitor_.VkdResetRegisters();
  setByteOrderFromConfig();
  return finish("LumReset()", "vkderr");
}

uint32_t EmulatorLink::LumUnsupported(std::string_view name) {
  log_.VkdLogApi(LogTag::Info, std::string(name), "??????", 0);
  return 0;
}

}  // namespace melotax
