#include "DeviceLink.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

#include "DeviceHolders.h"
#include "SimError.h"

namespace velmo {
namespace {

std::string OwnName() {
  std::string name;
  std::ifstream comm("/proc/self/comm");
  std::getline(comm, name);
  return name;
}

// An earlier run that was killed leaves its link behind, and the terminal's
// number may since serve someone else: only a live simulator keeps its link.
void RefuseLinkOfLiveSimulator(const std::filesystem::path& link) {
  std::error_code error;
  const std::filesystem::path device = std::filesystem::read_symlink(link, error);
  if (error) return;
  const std::string self = OwnName();
  for (const DeviceHolder& holder : FindDeviceHolders(link.string())) {
    if (!holder.servesLine || holder.pid == getpid() || holder.name != self) continue;
    throw SimError(link.string() + " is the link of another " + holder.name + " (process " +
                   std::to_string(holder.pid) + "), which serves " + device.string() +
                   " and is left alone; stop it first or choose another --link");
  }
}

}  // namespace

DeviceLink::DeviceLink(std::filesystem::path path, std::filesystem::path device)
    : path_(std::move(path)), device_(std::move(device)) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path_, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_symlink(status)) {
    throw SimError(path_.string() + " exists and is not a symbolic link; it is left alone");
  }
  if (std::filesystem::is_symlink(status)) RefuseLinkOfLiveSimulator(path_);
  // Made beside the path and renamed over it, so the path never goes missing
  // for a tool that has it open already.
  std::filesystem::path temporary = path_;
  temporary += ".velmo-sim-link";
  std::filesystem::remove(temporary, error);
  std::filesystem::create_symlink(device_, temporary, error);
  if (!error) std::filesystem::rename(temporary, path_, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw SimError("cannot make the link " + path_.string() + ": " + error.message());
  }
}

DeviceLink::~DeviceLink() {
  std::error_code error;
  if (std::filesystem::read_symlink(path_, error) == device_ && !error) std::filesystem::remove(path_, error);
}

}  // namespace velmo
