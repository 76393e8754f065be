/*
 * Opens a serial device for synchronous transfers, eight data bits, no parity and one stop bit,
 * and moves bytes through its handle. Waiting is left to the driver: the limits sit in the
 * handle's COMMTIMEOUTS, set by the constructor and set again by readSome when the read limit
 * changes. The stream owns the handle from construction on.
 */
#include <windows.h>

#include <string>

#include "vozuzo/raw_stream.h"
#include "vozuzo/vozuzo.h"

namespace vozuzo {

namespace {

constexpr DWORD kWriteTimeoutMs = 5000;
constexpr DWORD kBreakMs = 50;

class SerialStream final : public RawStream {
 public:
  explicit SerialStream(HANDLE h) : handle_(h) {
    // Writes time out after kWriteTimeoutMs from the start; reads get theirs
    // from readSome.
    COMMTIMEOUTS t{};
    // With the other read fields at zero, this makes ReadFile return at once with whatever is
    // queued.
    t.ReadIntervalTimeout = MAXDWORD;
    t.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    SetCommTimeouts(handle_, &t);
  }
  ~SerialStream() override { CloseHandle(handle_); }

  int32_t writeAll(const uint8_t* data, size_t length) override {
    DWORD written = 0;
    if (!WriteFile(handle_, data, static_cast<DWORD>(length), &written, nullptr)) return VOZUZO_ERR_COMMUNICATION;
    // WriteFile also succeeds when its time-out ends the transfer early, so a short count is the
    // only sign of it.
    return written == length ? VOZUZO_OK : VOZUZO_ERR_TRANSMIT_TIMEOUT;
  }

  int32_t readSome(uint8_t* data, size_t capacity, uint32_t timeoutMs, size_t& got) override {
    // Return as soon as any byte arrived, or after the time-out with none.
    // The time-outs change only when the caller's time-out does.
    const DWORD readTimeout = timeoutMs == 0 ? 1 : timeoutMs;
    // The mode set below needs a constant above zero, so a time-out of 0 waits up to 1 ms. As
    // readTimeout is therefore never 0, the first call always sets the time-outs.
    if (readTimeout != readTimeoutSet_) {
      COMMTIMEOUTS t{};
      t.ReadIntervalTimeout = MAXDWORD;
      t.ReadTotalTimeoutMultiplier = MAXDWORD;
      t.ReadTotalTimeoutConstant = readTimeout;
      // SetCommTimeouts replaces the whole structure; leaving this field at 0 would let writes
      // wait without limit.
      t.WriteTotalTimeoutConstant = kWriteTimeoutMs;
      if (!SetCommTimeouts(handle_, &t)) return VOZUZO_ERR_COMMUNICATION;
      readTimeoutSet_ = readTimeout;
    }
    DWORD n = 0;
    if (!ReadFile(handle_, data, static_cast<DWORD>(capacity), &n, nullptr)) return VOZUZO_ERR_COMMUNICATION;
    got = n;
    return VOZUZO_OK;
  }

  int32_t sendLineBreak() override {
    if (!SetCommBreak(handle_)) return VOZUZO_ERR_COMMUNICATION;
    // The line stays in the break state until it is cleared, so this sleep sets the break's length
    // and blocks the caller meanwhile.
    Sleep(kBreakMs);
    return ClearCommBreak(handle_) ? VOZUZO_OK : VOZUZO_ERR_COMMUNICATION;
  }

 private:
  HANDLE handle_;
  DWORD readTimeoutSet_ = 0;  // 0: the read time-outs are not set yet
};

}  // namespace

std::unique_ptr<RawStream> openSerialStream(const std::string& device, uint32_t baud, int32_t& error) {
  // Set in advance so that each early return below reports it.
  error = VOZUZO_ERR_CANNOT_CONNECT;
  // Share mode 0 gives this handle exclusive use of the port. Without FILE_FLAG_OVERLAPPED the
  // transfers are synchronous, as their null OVERLAPPED arguments require.
  HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(h, &dcb)) {
    CloseHandle(h);
    return nullptr;
  }
  dcb.BaudRate = baud;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  if (!SetCommState(h, &dcb)) {
    CloseHandle(h);
    return nullptr;
  }
  PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
  error = VOZUZO_OK;
  return std::make_unique<SerialStream>(h);
}

}  // namespace vozuzo
