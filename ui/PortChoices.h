#pragma once
// The entries of the COM port list and the one chosen at start-up. Where the
// port is a path (Linux, macOS) the list holds the discovered ports and a
// typed path counts too; on Windows it is the fixed list COM1..COM9.
#include <string>
#include <vector>

namespace velmo {

struct PortChoice {
  std::string path;   // what the link opens
  std::string label;  // what the list shows
};

struct PortChoices {
  std::vector<PortChoice> entries;
  std::string defaultPath;       // empty: no default, the list starts without a selection
  bool typedPathsCount = false;  // the edit part's text is a port path of its own
};

// This system's ports. Never throws: a failed discovery leaves the list
// without a default, as when no USB port is present.
PortChoices DiscoverPortChoices();

}  // namespace velmo
