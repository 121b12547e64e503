/*
 * Turns a failed open of a POSIX port into text an operator can act on. DescribeOpenFailure sorts
 * the errno into busy, missing, refused or other. A busy port lists the processes that
 * FindDeviceHolders finds, minus the one serving the line. A refused one names the device's group
 * when joining it would help.
 */
#include "OpenFailure.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace velmo {
namespace {

std::string SystemText(int error) { return std::generic_category().message(error); }

// The group that owns the device file, when membership would grant access.
std::string DeviceGroup(const std::string& path) {
  struct stat info {};
  constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
  // No hint when stat fails, when the file belongs to gid 0, or when the group lacks either read
  // or write permission.
  if (stat(path.c_str(), &info) != 0 || info.st_gid == 0 || (info.st_mode & kGroupReadWrite) != kGroupReadWrite)
    return {};
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  // The buffer is fixed at 4096 bytes, so an entry that needs more makes getgrgid_r fail and no
  // group is named.
  if (getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return found->gr_name;
}

}  // namespace

std::vector<DeviceHolder> FindPortHolders(const std::string& devicePath, const std::string& procRoot) {
  std::vector<DeviceHolder> holders = FindDeviceHolders(devicePath, procRoot);
  std::erase_if(holders, [](const DeviceHolder& holder) { return holder.servesLine; });
  return holders;
}

std::string BusyText(const std::vector<DeviceHolder>& holders) {
  std::string text = "The port is in use by another program";
  for (std::size_t i = 0; i < holders.size(); ++i) {
    // Two holders give ": held by " for the first and ", " before the second, each followed by its
    // name and "(process N)".
    text += (i == 0 ? ": held by " : ", ") + holders[i].name + " (process " + std::to_string(holders[i].pid) + ")";
  }
  return text;
}

std::string PermissionText(const std::string& group) {
  if (group.empty()) return "Permission denied";
  return "Permission denied: add your user to the group '" + group + "' and log in again";
}

std::string UnsupportedRateText(int baud) {
  return "The bit rate " + std::to_string(baud) + " is not supported by this port";
}

std::string NotSerialText(const std::string& path) { return "Not a serial port: " + path; }

std::string ConfigurationText(const char* step, int error) {
  return std::string("Setting up the port failed at ") + step + ": " + SystemText(error);
}

std::string DescribeOpenFailure(int error, const std::string& path) {
  switch (error) {
    case EBUSY:
    // Both codes mean another holder has the port; the holder lookup reads /proc unless told
    // otherwise.
    case EWOULDBLOCK: return BusyText(FindPortHolders(path));
    case ENOENT:
    case ENODEV:
    case ENXIO: return "No such device: " + path;
    case EACCES:
    case EPERM: return PermissionText(DeviceGroup(path));
    default: return path + ": " + SystemText(error);
  }
}

}  // namespace velmo
