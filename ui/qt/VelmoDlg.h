#pragma once
// The main window: the controls of template 102 and the view of one session
// control. It shows; every rule of Start, Stop, the timer and the
// notifications is in SessionControl.
#include <filesystem>
#include <string>

#include <QDialog>
#include <QTimer>

#include "DialogBuilder.h"
#include "NotificationRelay.h"
#include "PortChoices.h"
#include "SessionView.h"
#include "UpgradeSession.h"

class QComboBox;
class QFocusFrame;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace velmo {

class ModuleChooser;
class Presenter;

class CVelmoDlg final : public QDialog, public SessionView {
  Q_OBJECT

 public:
  // CONFIG.INI and README.TXT are kept in `settingsFolder`; empty means the
  // current directory, taken now.
  CVelmoDlg(Presenter& presenter, ModuleChooser& chooser, PortChoices ports, std::filesystem::path settingsFolder = {},
            QWidget* parent = nullptr);
  ~CVelmoDlg() override;

  // Presets from the command line.
  void SetPortText(const QString& path);
  void SetDocumentText(const QString& path);

  // Operator actions, as the controls call them.
  void OnStart();
  void OnStop();
  void OnBrowse();
  // The program is told to end (a termination signal): boxes over the window
  // close, a session under way is stopped and recorded, and the window closes
  // without asking.
  void Terminate();

  QWidget* Item(int id) const { return controls_.Item(id); }
  const SpeedFactors& Speeds() const { return session_.Speeds(); }
  const SessionControl& Control() const { return session_.Control(); }
  // Where the link posts; tests post notifications of their own here.
  NotificationRelay& Relay() { return relay_; }
  std::string PortPath() const;  // what Start opens: the chosen entry, or a typed path
  bool TimerActive() const { return timer_.isActive(); }
  int TimerPeriod() const { return timer_.interval(); }

 public slots:
  // Close, Escape and the close box end the run; during a writing run only
  // after the operator confirms.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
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
  void FillPortList();
  void FillOperationList();
  void ShowInstructions();
  void LoadSettings();
  void SaveSettings();
  void ConnectControls();
  void OnScroll(QScrollBar* slider, int action);
  void ShowSpeed(QScrollBar* slider);
  void SetText(int id, const std::string& text);
  void EndRun();

  Presenter& presenter_;
  ModuleChooser& chooser_;
  PortChoices ports_;
  std::filesystem::path workingDirectory_;
  BuiltControls controls_;

  int m_baudRate = 19200;
  int m_operation = 1;

  // The relay outlives the session, whose monitor posts to it.
  NotificationRelay relay_;
  UpgradeSession session_;
  QTimer timer_;  // the handshake timer
  bool ended_ = false;
  bool askingToClose_ = false;  // the question before closing during a writing run is open
  bool closeQuestionWithdrawn_ = false;

  QLineEdit* m_pathBox = nullptr;
  QComboBox* m_comList = nullptr;
  QComboBox* m_operationList = nullptr;
  QScrollBar* m_callSpeed = nullptr;
  QScrollBar* m_frameSpeed = nullptr;
  QFocusFrame* sliderFocus_ = nullptr;  // around the slider that has the focus
};

}  // namespace velmo
