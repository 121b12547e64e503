#include "OpenFailure.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace velmo {
namespace {

std::string SystemText(int error) { return std::generic_category().message(error); }

std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string LinkTarget(const std::string& link) {
  char buffer[PATH_MAX];
  ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

bool IsNumber(const char* text) {
  if (*text == '\0') return false;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

bool HoldsDevice(const std::string& fdDirectory, const std::string& device) {
  DIR* fds = opendir(fdDirectory.c_str());
  if (!fds) return false;  // another user's process: not ours to look into
  bool found = false;
  while (dirent* entry = readdir(fds)) {
    if (IsNumber(entry->d_name) && LinkTarget(fdDirectory + "/" + entry->d_name) == device) {
      found = true;
      break;
    }
  }
  closedir(fds);
  return found;
}

// The group that owns the device file, when membership would grant access.
std::string DeviceGroup(const std::string& path) {
  struct stat info {};
  constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
  if (stat(path.c_str(), &info) != 0 || info.st_gid == 0 || (info.st_mode & kGroupReadWrite) != kGroupReadWrite)
    return {};
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return found->gr_name;
}

}  // namespace

std::optional<PortHolder> FindPortHolder(const std::string& devicePath, const std::string& procRoot) {
  const std::string device = Resolved(devicePath);
  DIR* processes = opendir(procRoot.c_str());
  if (!processes) return std::nullopt;
  std::optional<PortHolder> holder;
  while (dirent* entry = readdir(processes)) {
    if (!IsNumber(entry->d_name)) continue;
    const std::string process = procRoot + "/" + entry->d_name;
    if (!HoldsDevice(process + "/fd", device)) continue;
    std::string name;
    std::ifstream comm(process + "/comm");
    std::getline(comm, name);
    holder = PortHolder{name, std::strtol(entry->d_name, nullptr, 10)};
    break;
  }
  closedir(processes);
  return holder;
}

std::string BusyText(const std::optional<PortHolder>& holder) {
  std::string text = "The port is in use by another program";
  if (holder) text += ": held by " + holder->name + " (process " + std::to_string(holder->pid) + ")";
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
    case EWOULDBLOCK: return BusyText(FindPortHolder(path));
    case ENOENT:
    case ENODEV:
    case ENXIO: return "No such device: " + path;
    case EACCES:
    case EPERM: return PermissionText(DeviceGroup(path));
    default: return path + ": " + SystemText(error);
  }
}

}  // namespace velmo
