#pragma once
// The main window on Windows: template 102 as a dialog of the system's own and
// the view of one session control. It shows; every rule of Start, Stop, the
// timer and the notifications is in SessionControl.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "DialogWindow.h"
#include "PortChoices.h"
#include "SessionView.h"
#include "UpgradeSession.h"
#include "WindowNotificationQueue.h"

namespace velmo {

class WinPresenter;

class CVelmoDlg final : public DialogWindow, public SessionView {
 public:
  static constexpr UINT_PTR kHandshakeTimer = 1;

  // CONFIG.INI and README.TXT are kept in `settingsFolder`; empty means the
  // current directory, taken now.
  CVelmoDlg(WinPresenter& presenter, PortChoices ports, std::filesystem::path settingsFolder = {},
            LinkMaker makeLink = {});
  ~CVelmoDlg() override;

  // Operator actions, as the controls call them.
  void OnStart();
  void OnStop();
  void OnBrowse();

  const SpeedFactors& Speeds() const { return session_.Speeds(); }
  const SessionControl& Control() const { return session_.Control(); }
  std::string PortPath() const;  // what Start opens: the chosen entry or the typed port name
  bool TimerActive() const { return timerPeriod_ != 0; }
  int TimerPeriod() const { return static_cast<int>(timerPeriod_); }

 private:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // SessionView
  void ShowMessage(const std::string& text) override;
  void Beep() override;
  void SetNotice(const std::string& text, NoticeKind kind) override;
  void SetModuleName(const std::string& text) override;
  void SetStatusArrows(const std::string& text) override;
  void SetPhaseText(const std::string& text) override;
  void SetPercentText(const std::string& text) override;
  void SetProgress(int percent) override;
  void EnableControl(ViewControl control, bool enabled) override;
  void FocusControl(ViewControl control, bool selectAll) override;
  void StartTimer(int periodMs) override;
  void KillTimer() override;
  bool ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) override;
  void SetDocumentPath(const std::string& path) override;
  void OnEnding(Ending ending, const std::string& message) override;

  void OnInitDialog();
  void OnCommand(int id, int code);
  void OnHScroll(HWND slider, int code, int thumbPosition);
  void OnClose();
  void FillPortList();
  void FillOperationList();
  void ShowInstructions();
  void LoadSettings();
  void SaveSettings();
  void ShowSpeed(int sliderId);
  void SetText(int id, const std::string& text);
  void EndRun();

  WinPresenter& presenter_;
  PortChoices ports_;
  std::filesystem::path workingDirectory_;
  HICON m_hIcon = nullptr;

  int m_baudRate = 19200;
  int m_operation = 1;

  // Where the monitor thread posts; its target is cleared before the window
  // goes, and it outlives the session's monitor.
  WindowNotificationQueue notifications_;
  UpgradeSession session_;
  UINT timerPeriod_ = 0;  // of the handshake timer; 0 while it is off
  bool ended_ = false;
  bool askingToClose_ = false;  // the question before closing during a writing run is open
  bool closeQuestionWithdrawn_ = false;
};

}  // namespace velmo
