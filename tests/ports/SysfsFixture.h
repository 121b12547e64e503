#pragma once
// A small sysfs and /dev tree in a temporary folder, shaped like the kernel's.
#include <filesystem>
#include <string>

#include "TempDir.h"

namespace velmo::test {

class SysfsFixture {
 public:
  SysfsFixture();

  std::filesystem::path Sys() const { return root_ / "sys"; }
  std::filesystem::path Dev() const { return root_ / "dev"; }

  // A USB serial adapter: the tty hangs below the usb-serial port of the interface.
  void AddUsbAdapter(const std::string& tty, const std::string& product, const std::string& maker, int busPort);
  // A CDC-ACM device: the tty hangs straight below the interface.
  void AddCdcAcm(const std::string& tty, const std::string& product, const std::string& maker, int busPort);
  // A platform or PNP port with the given driver and uart type ("" = no type attribute).
  void AddPlatformPort(const std::string& tty, const std::string& deviceDir, const std::string& driver,
                       const std::string& uartType);
  // A tty without a device (virtual console, pseudo-terminal).
  void AddVirtual(const std::string& tty);
  // The node under /dev: a plain file unless `target` names something to link to.
  void AddNode(const std::string& tty, const std::filesystem::path& target = {});
  void RemoveNode(const std::string& tty);

 private:
  void Link(const std::filesystem::path& at, const std::filesystem::path& target);
  void Write(const std::filesystem::path& file, const std::string& text);
  void AddTty(const std::string& tty, const std::filesystem::path& ttyDevice, const std::filesystem::path& classDir);
  std::filesystem::path UsbDevice(int busPort, const std::string& product, const std::string& maker);

  TempDir temp_;
  const std::filesystem::path root_ = temp_.Path();
};

}  // namespace velmo::test
