#pragma once
// The master of a pseudo-terminal and one descriptor of its other end, which
// the server keeps open so the line does not hang up each time the tool
// closes its port between sessions.
#include <cstddef>
#include <string>

namespace velmo {

class PseudoTerminal {
 public:
  // SimError names the step that failed.
  static PseudoTerminal Open();

  PseudoTerminal() = default;
  PseudoTerminal(PseudoTerminal&& other) noexcept;
  PseudoTerminal& operator=(PseudoTerminal&& other) noexcept;
  ~PseudoTerminal() { Close(); }

  int Master() const { return master_; }
  const std::string& DevicePath() const { return devicePath_; }
  // The tool takes the port for itself; on a pseudo-terminal that mark would
  // outlive its close and lock it out of its next session.
  void ClearExclusiveUse() const;
  // Bytes written to the tool that it has not read yet.
  std::size_t UnreadByTool() const;
  // Both ends go; the tool's descriptor sees a hang-up.
  void Close();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string devicePath_;
};

}  // namespace velmo
