// Windows: "COM3", "com3" and "\\.\COM3" name one port. Device names are
// case-blind, and the device namespace prefix is how a name above COM9 must be
// opened, so it adds nothing to which port is meant.
#include <cctype>
#include <string_view>

#include "PortDiscovery.h"

namespace velmo::ports {
namespace {

constexpr std::string_view kDeviceNamespace = "\\\\.\\";

}  // namespace

std::string PortKey(const std::string& name) {
  std::string key = name.starts_with(kDeviceNamespace) ? name.substr(kDeviceNamespace.size()) : name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace velmo::ports
