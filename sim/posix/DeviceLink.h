#pragma once
// A symbolic link to the device at a path the operator chose, so a stable
// name can be typed into the tool while the pseudo-terminal's number changes.
#include <filesystem>

namespace velmo {

class DeviceLink {
 public:
  // Replaces a link left by an earlier run; anything else at `path`, or the
  // link of a simulator that still serves it, is kept and is a SimError.
  DeviceLink(std::filesystem::path path, std::filesystem::path device);
  ~DeviceLink();  // removes the link if it still points at the device
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path device_;
};

}  // namespace velmo
