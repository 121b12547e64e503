#include "DeviceLink.h"

#include <system_error>

#include "SimError.h"

namespace velmo {

DeviceLink::DeviceLink(std::filesystem::path path, std::filesystem::path device)
    : path_(std::move(path)), device_(std::move(device)) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path_, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_symlink(status)) {
    throw SimError(path_.string() + " exists and is not a symbolic link; it is left alone");
  }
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
