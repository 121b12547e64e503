// The device set-up interface and the registry, as PortSystem's real calls.
#include <windows.h>
// After windows.h, which it needs.
#include <setupapi.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "PortSystem.h"

namespace velmo::ports::win32 {
namespace {

// The COM port device interface class.
constexpr GUID kComPortInterface = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// Converts wide text to UTF-8 through std::filesystem::path, then copies the char8_t bytes into a
// plain std::string, which is the form DeviceRecord and SerialCommEntry hold.
std::string Utf8(const wchar_t* text) {
  const std::u8string utf8 = std::filesystem::path(text).u8string();
  return std::string(utf8.begin(), utf8.end());
}

// Lets a unique_ptr destroy the device information set, so every return from the walk frees it,
// including the early ones after a failed call.
struct DeviceSetCloser {
  void operator()(void* set) const { SetupDiDestroyDeviceInfoList(set); }
};
using DeviceSet = std::unique_ptr<void, DeviceSetCloser>;

// The same for registry keys: Key closes the key on each way out of PortNameOf and SerialComm.
struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// Asks twice. The first call, with no buffer, only reports the size in bytes, and a size of 0
// means the device lacks the property. The buffer gets one extra zeroed wide character, so the
// text ends in a terminator even if the stored value has none. For example, 10 bytes give 5 + 1 =
// 6 wchar_t.
std::optional<std::string> Property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  DWORD size = 0;
  SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr, reinterpret_cast<BYTE*>(text.data()), size,
                                         nullptr))
    return std::nullopt;
  return Utf8(text.data());
}

// A REG_SZ value, or nothing when it is missing or of another type.
std::optional<std::string> StringValue(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  // The first query reads only the type and size, so a value of another type is turned down before
  // any of its data is read.
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return std::nullopt;
  // One wide character more than the value, left zero, so Utf8 always finds a terminator.
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
    return std::nullopt;
  return Utf8(text.data());
}

std::string PortNameOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
  Key key(SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ));
  // The failure value here is INVALID_HANDLE_VALUE, not null. The unique_ptr would therefore hand
  // it to RegCloseKey, and release() gives it up without closing it.
  if (key.get() == INVALID_HANDLE_VALUE) {
    key.release();
    return {};
  }
  // A missing or non-string PortName becomes the empty string, which DeviceRecord treats as an
  // unreadable name.
  return StringValue(key.get(), L"PortName").value_or("");
}

std::string InstanceIdOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
  DWORD size = 0;
  SetupDiGetDeviceInstanceIdW(set, &device, nullptr, 0, &size);
  if (size == 0) return {};
  // The instance id's size is counted in characters, not bytes, so no division here, and the extra
  // element holds the terminator.
  std::vector<wchar_t> id(size + 1, L'\0');
  if (!SetupDiGetDeviceInstanceIdW(set, &device, id.data(), size, nullptr)) return {};
  return Utf8(id.data());
}

// Enumerates present devices with the COM port interface, index by index, until
// ERROR_NO_MORE_ITEMS. A failing call ends the walk at once, keeping the records already read and
// setting failedCall and error.
DeviceWalk ComPortInterfaces() {
  DeviceWalk walk;
  HDEVINFO raw = SetupDiGetClassDevsW(&kComPortInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (raw == INVALID_HANDLE_VALUE) {
    walk.failedCall = "SetupDiGetClassDevs";
    walk.error = GetLastError();
    return walk;
  }
  const DeviceSet set(raw);
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA item{};
    item.cbSize = sizeof item;
    if (!SetupDiEnumDeviceInterfaces(raw, nullptr, &kComPortInterface, index, &item)) {
      // Running out of items is the normal end of the loop. Only other errors are recorded.
      if (GetLastError() != ERROR_NO_MORE_ITEMS) {
        walk.failedCall = "SetupDiEnumDeviceInterfaces";
        walk.error = GetLastError();
      }
      return walk;
    }
    // The detail's size is asked first: a device path has no fixed limit.
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailW(raw, &item, nullptr, 0, &size, nullptr);
    // At least the struct's own size, so cbSize can be written even when the size query reported
    // nothing.
    std::vector<std::uint8_t> buffer(std::max<DWORD>(size, sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // cbSize is the fixed header size, not the buffer size.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiGetDeviceInterfaceDetailW(raw, &item, detail, static_cast<DWORD>(buffer.size()), nullptr, &device)) {
      walk.failedCall = "SetupDiGetDeviceInterfaceDetail";
      walk.error = GetLastError();
      return walk;
    }
    DeviceRecord record;
    record.interfacePath = Utf8(detail->DevicePath);
    record.friendlyName = Property(raw, device, SPDRP_FRIENDLYNAME);
    // The description is read only for devices with a friendly name, since DiscoverPortsWith skips
    // any record that lacks either one.
    if (record.friendlyName) record.description = Property(raw, device, SPDRP_DEVICEDESC);
    record.locationInfo = Property(raw, device, SPDRP_LOCATION_INFORMATION);
    record.enumerator = Property(raw, device, SPDRP_ENUMERATOR_NAME).value_or("");
    record.portName = PortNameOf(raw, device);
    record.instanceId = InstanceIdOf(raw, device);
    walk.devices.push_back(std::move(record));
  }
}

// Reads every value of SERIALCOMM by index into fixed 256-character name and data buffers. The
// walk stops at the first error that is not ERROR_MORE_DATA.
std::vector<SerialCommEntry> SerialComm() {
  std::vector<SerialCommEntry> entries;
  HKEY raw = nullptr;
  // No such key when the machine has no serial port at all.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &raw) != ERROR_SUCCESS)
    return entries;
  const Key key(raw);
  for (DWORD index = 0;; ++index) {
    std::array<wchar_t, 256> name{};
    std::array<wchar_t, 256> data{};
    DWORD nameLength = static_cast<DWORD>(name.size());
    // One character short of the buffer (255 × 2 = 510 bytes), so the data keeps its zero
    // terminator.
    DWORD dataSize = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    DWORD type = 0;
    const LONG result = RegEnumValueW(raw, index, name.data(), &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &dataSize);
    // A value too long for the buffers, or not a string, is skipped and the index moves on. It
    // does not end the walk.
    if (result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && type != REG_SZ)) continue;  // an odd value only
    if (result != ERROR_SUCCESS) return entries;  // the end, or a key that went away
    entries.push_back({Utf8(name.data()), Utf8(data.data())});
  }
}

}  // namespace

// The two functions become the table's std::function members.
PortSystem RealPortSystem() { return {ComPortInterfaces, SerialComm}; }

}  // namespace velmo::ports::win32
