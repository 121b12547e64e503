/*
 * Lists the processes under procRoot that hold a device open, with each one's name and pid, sorted
 * by pid. The device path is resolved first and then compared with the targets of each process's
 * fd links. When the device is a pseudo-terminal /dev/pts/N, a process that holds a ptmx
 * descriptor is also reported, marked as a master, when its fdinfo names terminal N. Processes
 * whose fd folder cannot be opened are skipped.
 */
#include "DeviceHolders.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

namespace velmo {
namespace {

constexpr std::string_view kPtyFolder = "/dev/pts/";
constexpr std::string_view kTtyIndexField = "tty-index:";  // the master's fdinfo names its terminal's number

// Resolving symlinks lets a link name for the device match the real path that fd links point to.
// When resolving fails, the path is compared as given.
std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string LinkTarget(const std::string& link) {
  char buffer[PATH_MAX];
  // readlink writes no terminator, so the returned length bounds the string. A failed read gives
  // an empty target, which matches nothing.
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

bool IsNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The number N of /dev/pts/N; none for any other device.
std::optional<std::string> PtyIndex(const std::string& device) {
  if (!device.starts_with(kPtyFolder)) return std::nullopt;
  const std::string index = device.substr(kPtyFolder.size());
  return IsNumber(index) ? std::optional(index) : std::nullopt;
}

bool IsPtyMaster(const std::string& target) { return target == "/dev/ptmx" || target == "/dev/pts/ptmx"; }

bool MasterOf(const std::string& fdInfo, const std::string& ptyIndex) {
  std::ifstream info(fdInfo);
  std::string line;
  while (std::getline(info, line)) {
    if (!line.starts_with(kTtyIndexField)) continue;
    const std::size_t start = line.find_first_not_of(" \t", kTtyIndexField.size());
    // Only the first "tty-index:" line is weighed. For example, "tty-index:\t3" matches pty index
    // "3".
    return start != std::string::npos && line.substr(start) == ptyIndex;
  }
  return false;
}

enum class Holding { None, Device, Master };

Holding HoldingOf(const std::string& process, const std::string& device, const std::optional<std::string>& ptyIndex) {
  DIR* fds = opendir((process + "/fd").c_str());
  if (!fds) return Holding::None;  // another user's process: not ours to look into
  Holding holding = Holding::None;
  while (dirent* entry = readdir(fds)) {
    if (!IsNumber(entry->d_name)) continue;
    const std::string target = LinkTarget(process + "/fd/" + entry->d_name);
    // A master match ends the scan, because it outranks holding the device itself. A plain device
    // match keeps scanning in case a master link follows.
    if (ptyIndex && IsPtyMaster(target) && MasterOf(process + "/fdinfo/" + entry->d_name, *ptyIndex)) {
      holding = Holding::Master;
      break;
    }
    if (target == device) holding = Holding::Device;
  }
  closedir(fds);
  return holding;
}

}  // namespace

std::vector<DeviceHolder> FindDeviceHolders(const std::string& devicePath, const std::string& procRoot) {
  const std::string device = Resolved(devicePath);
  const std::optional<std::string> ptyIndex = PtyIndex(device);
  std::vector<DeviceHolder> holders;
  DIR* processes = opendir(procRoot.c_str());
  if (!processes) return holders;
  while (dirent* entry = readdir(processes)) {
    if (!IsNumber(entry->d_name)) continue;
    const std::string process = procRoot + "/" + entry->d_name;
    const Holding holding = HoldingOf(process, device, ptyIndex);
    if (holding == Holding::None) continue;
    std::string name;
    std::ifstream comm(process + "/comm");
    std::getline(comm, name);
    holders.push_back({name, std::strtol(entry->d_name, nullptr, 10), holding == Holding::Master});
  }
  closedir(processes);
  // readdir returns processes in no fixed order. Sorting by pid makes the list the same on each
  // call.
  std::sort(holders.begin(), holders.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
  return holders;
}

}  // namespace velmo
