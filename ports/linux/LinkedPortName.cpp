// Linux: a port's names are the links that lead to its device node
// (/dev/serial/by-id/...) and the node's own path.
#include <system_error>

#include "PortDiscovery.h"

namespace velmo::ports {
namespace fs = std::filesystem;
namespace {

// As the kernel's own limit on links followed: a loop ends, it does not hang.
constexpr int kMaxLinksFollowed = 40;

}  // namespace

// Follows the links by reading them only: the node at the end of the chain is
// a device, which a stat could wake or block on.
std::string PortKey(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(name), error);
  if (error) path = fs::path(name);
  path = path.lexically_normal();
  for (int followed = 0; followed < kMaxLinksFollowed; ++followed) {
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;  // not a link (or not there): the end of the chain
    path = (path.parent_path() / target).lexically_normal();
  }
  return path.string();
}

}  // namespace velmo::ports
