#pragma once
// How Windows serial drivers (and Wine) behave where the documentation is silent.
#include <windows.h>

namespace velmo::win32 {

// ERROR_NO_SUCH_DEVICE, which MinGW's headers leave out.
constexpr DWORD kErrorNoSuchDevice = 433;

// Errors that mean the device is gone, the same ending as a hang-up on POSIX.
// Drivers word a pulled adapter in many ways: after any other failure the
// port is asked whether it is still there.
inline bool IsHangUpError(DWORD error) {
  switch (error) {
    case ERROR_NOT_READY:             // Wine, once the line's peer has closed it
    case ERROR_ACCESS_DENIED:         // a USB adapter pulled while open (the class driver)
    case ERROR_INVALID_HANDLE:        // the driver has closed the removed device's handle
    case ERROR_BAD_COMMAND:           // a USB adapter pulled while open
    case ERROR_GEN_FAILURE:           // a USB adapter pulled while open (other drivers)
    case ERROR_DEV_NOT_EXIST:         // the device is no longer available
    case kErrorNoSuchDevice:          // the device node went away under the handle
    case ERROR_OPERATION_ABORTED:     // the driver ended the pending transfer on removal
    case ERROR_DEVICE_NOT_CONNECTED:  // the driver has let go of the removed device
    case ERROR_DEVICE_REMOVED: return true;
    default: return false;
  }
}

// Wine reports EV_RXCHAR for as long as bytes are queued, and may signal a
// wait late, for the one before it; Windows reports new arrivals only, also
// for bytes already read. Either way an event may find the queue empty. After
// this many events in a row within one wait, the wait stops trusting the comm
// event and looks at the queue every kIdleCheckMs instead of spinning.
constexpr int kEmptyEventsTrusted = 2;
constexpr DWORD kIdleCheckMs = 10;

}  // namespace velmo::win32
