#pragma once
// The rules of Start, Stop, the handshake timer, the watchdog, the arrows, the
// percentage and the reaction to every notification, for any front end.
#include <cstdint>
#include <string>
#include <vector>

#include "DocumentLoader.h"
#include "Notification.h"
#include "Operation.h"
#include "SerialLink.h"
#include "SessionMachine.h"
#include "SessionView.h"
#include "SpeedFactors.h"

namespace velmo {

// What a view may know of the session while its monitor runs.
struct SessionSnapshot {
  bool running = false;
  bool awaitingHandshake = false;  // the scanner has yet to answer the handshake word
};

struct StartRequest {
  std::string documentPath;
  std::string portPath;  // empty: no port chosen
  Operation operation = Operation::Upgrade;
  int baud = 19200;
};

class SessionControl {
 public:
  SessionControl(SessionView& view, SerialLink& link, SessionMachine& machine, DocumentLoader& loader,
                 SpeedFactors& speeds);

  bool OnStart(const StartRequest& request);  // load, open, begin; false when refused
  // Reads the unit's information sectors and writes nothing; no document. The
  // view hears OnScannerIdentified, then the session ends as completed.
  bool OnIdentify(const StartRequest& request);
  // `restarting`: the unit restarts after the switch command, and the notice repeats the Start's.
  void BeginExchange(bool erasing, bool restarting = false);
  void OnStop();
  void HaltExchange();
  void ResetControls();
  void OnTimer();
  void AnimateArrows();
  void ResetArrows();
  // A notification queued by the link; those of a halted session are ignored.
  void OnNotification(const SessionNotification& notification);
  // Closing the front end: halts a running session, closes the document and the port.
  void Shutdown();

  bool Running() const { return running_; }
  SessionSnapshot Snapshot() const;
  // Whether closing the front end now needs the operator's confirmation
  // (texts::kCloseWhileWriting, default No): a writing run the scanner has answered.
  bool CloseNeedsConfirmation() const;
  std::uint64_t CurrentSession() const { return session_; }

  // The handshake timer's period: the call speed factor within its slider's
  // range. The watchdog gives up after 10 silent ticks, and a step of the
  // exchange at 19200 bit/s takes up to about 335 ms, so a shorter period
  // would end a sound upgrade as "COM interrupted!".
  static int TimerPeriod(int callSpeedFactor);
  // Whether the operator may choose the modules: "Verify", or a host document.
  static bool FreeSelection(Operation operation, DocumentKind kind);
  // What the module list shows checked at first, one flag per module.
  static std::vector<bool> DefaultChoice(std::size_t moduleCount, bool freeSelection,
                                         const std::vector<std::uint8_t>& previous);
  // Whole percent of a module done, cut, at most 100; an empty module counts as done.
  static unsigned PercentDone(std::uint32_t bytesDone, std::uint32_t length);
  // The notice a writing run gives a unit its identification refuses; empty for a sound <128> unit.
  static std::string RefusalNotice(const ScannerInfoBlock& block);

 private:
  void StopSession();  // OnStop without reporting an ending
  bool OpenAndBegin(const StartRequest& request);
  void EnableControls(bool running);
  // A session ends in two calls to the view: OnEnding with the message that
  // tells the operator (shown next, if any), OnSessionEnded once everything is said.
  void AnnounceEnding(Ending ending, const std::string& message) {
    view_.OnEnding(ending, message);
    if (!message.empty()) view_.ShowMessage(message);
  }
  void EndSession(Ending ending) { view_.OnSessionEnded(ending); }
  void EndSilently(Ending ending) {
    AnnounceEnding(ending, {});
    EndSession(ending);
  }
  void OnSelect();
  // Halts, shows `message` (none when empty), resets the controls and reports the ending.
  void FailSession(const std::string& message, Ending ending);
  void ReportFailure(const std::string& message, Ending ending);  // FailSession once halted
  std::string FailurePlaceText() const;  // the line under a failure message; empty when unknown
  void OnFailed(FailKind kind);
  void OnLinkError(Note note);
  std::string DocumentPath() const;

  SessionView& view_;
  SerialLink& link_;
  SessionMachine& machine_;
  DocumentLoader& loader_;
  SpeedFactors& speeds_;
  StartRequest lastRequest_;
  std::uint64_t session_ = 0;  // id of the running session; 0 when none
  std::uint64_t nextSession_ = 1;
  bool running_ = false;
  int arrowStep_ = 0;
  bool scannerAnswered_ = false;      // in this Start, restarts included
  bool lastExchangeErasing_ = false;  // the exchange begun last began with the erase notice
  bool writeErrorShown_ = false;      // the link's write and read errors are shown once per exchange
  bool readErrorShown_ = false;
};

}  // namespace velmo
