/* VOZUZO: the emulator driver library.
 *
 * Eight plain C functions that move bytes between the debugger and the emulator's
 * ROM monitor. Every function but LumGetCheckCommonDriver returns 0 for success or
 * one of the VOZUZO_* codes below. The codes match the link's result texts 1 to 13,
 * so the debugger shows a readable message for each.
 *
 * Port kinds of LumOpenCommonDriver:
 *   1..8  COM1..COM8, port value = baud rate / 100 (96, 192, 384, 576, 768, 1152)
 *   9     ISA board, 10 PCI board, 11 parallel port: not available on this machine.
 *
 * Where COMn leads is the driver's own configuration, looked up in this order:
 *   1. the environment variable VOZUZO_COMn,
 *   2. the key COMn in VOZUZO.INI beside the library, then in the working directory,
 *   3. the machine's own serial port (\\.\COMn on Windows, /dev/ttyS<n-1> elsewhere).
 * A value is either "tcp:HOST:PORT" (a simulated board; 0xFF bytes are doubled on the
 * wire and the break signal is the Telnet pair 0xFF 0xF3) or a serial device name.
 */
#ifndef VOZUZO_VOZUZO_H
#define VOZUZO_VOZUZO_H

#include <stdint.h>

#if defined(_WIN32) && defined(VOZUZO_BUILDING_DLL)
#define VOZUZO_API __declspec(dllexport)
#elif defined(_WIN32) && defined(VOZUZO_USING_DLL)
#define VOZUZO_API __declspec(dllimport)
#else
#define VOZUZO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum VozuzoError {
  VOZUZO_OK = 0,
  VOZUZO_ERR_COMMUNICATION = 1,   /* the port failed or the peer closed the line */
  VOZUZO_ERR_RECEIVE_TIMEOUT = 2, /* fewer bytes than asked within the time-out */
  VOZUZO_ERR_TRANSMIT_TIMEOUT = 3,
  VOZUZO_ERR_NOT_OPEN = 4,       /* a transfer before LumOpenCommonDriver */
  VOZUZO_ERR_NO_DEVICE = 5,      /* unknown port kind or malformed port mapping */
  VOZUZO_ERR_CANNOT_CONNECT = 6, /* the device or TCP peer could not be opened, or the rate is unsupported */
  VOZUZO_ERR_NO_ISA = 11,        /* ISA boards are not available on this machine */
  VOZUZO_ERR_NO_PCI = 8,         /* PCI boards are not available on this machine */
  VOZUZO_ERR_NO_LPT = 13         /* parallel ports are not available on this machine */
};

VOZUZO_API int32_t LumOpenCommonDriver(int32_t portKind, int32_t portValue);
VOZUZO_API int32_t LumCloseCommonDriver(void);
VOZUZO_API int32_t LumPutCharCommonDriver(uint8_t byte);
VOZUZO_API int32_t LumGetCharCommonDriver(uint8_t* byte, uint32_t timeoutMs);
VOZUZO_API int32_t LumPutBlockCommonDriver(const uint8_t* buffer, uint32_t length);
VOZUZO_API int32_t LumGetBlockCommonDriver(uint8_t* buffer, uint32_t length, uint32_t timeoutMs);
VOZUZO_API int32_t LumSendBreakCommonDriver(void);
/* Number of received bytes waiting (0 = none, also when the port is not open). */
VOZUZO_API int32_t LumGetCheckCommonDriver(void);

#ifdef __cplusplus
}
#endif

#endif
