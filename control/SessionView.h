#pragma once
// What session control needs of a front end: the window's widgets and message
// boxes, or the terminal's lines. Everything here is called on the front
// end's own thread.
#include <cstdint>
#include <string>
#include <vector>

#include "ModuleEntry.h"
#include "Notification.h"
#include "ScannerInfoBlock.h"

namespace velmo {

enum class ViewControl {
  Start,       // 1010
  Stop,        // 1011
  Operation,   // 1003 operation list
  UpdateMode,  // 1001 and 1002 together
  PathBox,     // 1008
};

// The module list as control decides it: the views show it and ask.
struct ModuleListRequest {
  const std::vector<ModuleEntry>* modules = nullptr;
  std::string date;            // for display
  std::string version;         // for display
  bool freeSelection = false;  // the operator may change the choice: "Verify" or a host document
  std::vector<bool> checked;   // one per module: what the list shows checked at first
};

// What a notice is to the operator, so that a view may skip what it has no use for.
enum class NoticeKind {
  Prompt,  // asks for a document and a cable: the idle and the start-up notice
  News,    // what the session does now
  Repeat,  // the restart after the switch command says the Start's notice again
};

// How a session ended, for front ends that report it beyond the message (the terminal's exit status).
enum class Ending {
  Completed,
  DocumentRefused,
  PortUnavailable,
  ScannerRefused,  // identification failed
  WriteError,      // block or closing frame refused, or the port could not be written
  ReadError,       // read-back refused, or the port could not be read
  DataIncorrect,
  Interrupted,  // watchdog, or the link was lost
  Cancelled,    // module list cancelled
  Stopped,      // Stop pressed
  DocumentUnreadable,
};

class SessionView {
 public:
  virtual ~SessionView() = default;

  // A modal box with the application's title and OK; returns when closed.
  virtual void ShowMessage(const std::string& text) = 0;

  // The handshake timer: one OnTimer of the control per period.
  virtual void StartTimer(int periodMs) = 0;
  virtual void KillTimer() = 0;

  // The modal module list. True on OK, with the chosen indices in table order.
  virtual bool ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) = 0;

  // What happened, for views that follow the session rather than show fields.
  // An exchange began: at Start, and again after the switch command and the erase.
  virtual void OnExchangeBegan() {}
  // A running exchange was halted: its monitor is gone and nothing more of it arrives.
  virtual void OnExchangeHalted() {}
  // How the session ends and the message that says it (empty when none),
  // told before that message is shown. Every session that began ends here once.
  virtual void OnEnding(Ending /*ending*/, const std::string& /*message*/) {}
  // The session is over, its message said: the last call of a Start.
  virtual void OnSessionEnded(Ending /*ending*/) {}
  // A module's transfer begins (each pass: the write and the verification).
  virtual void OnModuleStarted(std::size_t /*moduleIndex*/, const ModuleEntry& /*module*/) {}
  // What the next frames do: write, read back, erase.
  virtual void OnPhase(PhaseCode /*code*/) {}
  // The unit restarts: after the switch command, or after the erase.
  virtual void OnUnitRestarting(bool /*erased*/) {}
  virtual void OnModuleProgress(std::size_t /*moduleIndex*/, std::uint32_t /*bytesDone*/, std::uint32_t /*length*/) {}
  // A read-only identification has read the unit; the block holds what it gave.
  virtual void OnScannerIdentified(const ScannerInfoBlock& /*block*/) {}

  // The window's fields and controls; a view that shows less leaves them out.
  virtual void Beep() {}
  virtual void SetNotice(const std::string& /*text*/, NoticeKind /*kind*/) {}
  virtual void SetModuleName(const std::string& /*text*/) {}
  virtual void SetStatusArrows(const std::string& /*text*/) {}
  virtual void SetPhaseText(const std::string& /*text*/) {}
  virtual void SetPercentText(const std::string& /*text*/) {}
  virtual void SetProgress(int /*percent*/) {}
  virtual void EnableControl(ViewControl /*control*/, bool /*enabled*/) {}
  virtual void FocusControl(ViewControl /*control*/, bool /*selectAll*/ = false) {}
  // The path box gets `path` (the system document after the main-board notice).
  virtual void SetDocumentPath(const std::string& /*path*/) {}
};

}  // namespace velmo
