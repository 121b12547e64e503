/*
 * Implements the main window, which is also the view its session drives. The constructor builds
 * the template's controls in the dialog font, connects them and fills them. The session is given
 * the window itself and reports back through the setter, enable, focus, timer and module-choice
 * methods at the end. Start gathers the document path, port, operation and baud rate into a
 * request for the session. The speed sliders write the session's atomic speed factors, which are
 * saved when the run ends. Every way of closing, whether done, Terminate or the destructor, goes
 * through EndRun, which acts only once.
 */
#include "VelmoDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "Artwork.h"
#include "DialogFont.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "DisplayText.h"
#include "KnownPort.h"
#include "ModuleChooser.h"
#include "Presenter.h"
#include "Protocol.h"
#include "QtText.h"
#include "QtScrollCode.h"
#include "SessionTexts.h"
#include "SettingsFile.h"
#include "Texts.h"
#include "UnitRecordJson.h"

namespace velmo {
namespace {

// The number of entries in the operation list; m_operation is kept below it.
constexpr int kOperationCount = 3;

// File names travel as the system's bytes; the window shows them decoded.
std::string FileName(const QString& text) { return QFile::encodeName(text).toStdString(); }
// Decodes with QFile::decodeName, the reverse of FileName, so a path chosen from the list goes
// back to the system as the same bytes.
QString ShownFileName(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

std::filesystem::path CurrentDirectory() {
  std::error_code error;
  std::filesystem::path directory = std::filesystem::current_path(error);
  // If the current directory cannot be read, the relative path "." is used instead.
  return error ? std::filesystem::path(".") : directory;
}

template <typename T>
T* Widget(const BuiltControls& controls, int id) {
  // Null for an unknown id or for a control that is not a T.
  return qobject_cast<T*>(controls.Item(id));
}

}  // namespace

// An empty settings folder falls back to the current directory. session_ builds its record path
// from workingDirectory_, so workingDirectory_ must be declared, and thus initialised, before
// session_.
CVelmoDlg::CVelmoDlg(Presenter& presenter, ModuleChooser& chooser, PortChoices ports,
                     std::filesystem::path settingsFolder, QWidget* parent)
    // A caption without a system menu: no close and no minimise box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      presenter_(presenter),
      chooser_(chooser),
      ports_(std::move(ports)),
      workingDirectory_(settingsFolder.empty() ? CurrentDirectory() : std::move(settingsFolder)),
      // The record of each unit goes to UPGRADES.JSONL beside CONFIG.INI.
      session_(*this, relay_,
               RecordDestination{"velmo", workingDirectory_ / kRecordFileName,
                                 [this](const std::string& text) { ShowMessage(text); }}) {
  // Set before the DialogUnits are measured, because the template's pixel rectangles depend on
  // this font.
  setFont(DialogFont());
  setWindowIcon(Artwork::Icon());
  controls_ = DialogBuilder::Build(*this, MainWindowTemplate(), DialogUnits(font()));
  m_pathBox = Widget<QLineEdit>(controls_, ids::kPathBox);
  m_comList = Widget<QComboBox>(controls_, ids::kComList);
  m_operationList = Widget<QComboBox>(controls_, ids::kOperationList);
  m_callSpeed = Widget<QScrollBar>(controls_, ids::kCallSpeedSlider);
  m_frameSpeed = Widget<QScrollBar>(controls_, ids::kFrameSpeedSlider);
  // A single focus frame is shared by the two sliders; eventFilter moves it to whichever slider
  // has the focus.
  sliderFocus_ = new QFocusFrame(this);

  // The session starts and stops this timer through StartTimer and KillTimer, and each tick goes
  // back to it.
  connect(&timer_, &QTimer::timeout, this, [this] { session_.OnTimer(); });
  ConnectControls();
  OnInitDialog();
}

// Does nothing more if done or Terminate has already ended the run.
CVelmoDlg::~CVelmoDlg() { EndRun(); }

void CVelmoDlg::ConnectControls() {
  connect(Widget<QPushButton>(controls_, ids::kStart), &QPushButton::clicked, this, [this] { OnStart(); });
  connect(Widget<QPushButton>(controls_, ids::kStop), &QPushButton::clicked, this, [this] { OnStop(); });
  connect(Widget<QPushButton>(controls_, ids::kBrowse), &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(Widget<QPushButton>(controls_, ids::kCancel), &QPushButton::clicked, this, &QDialog::reject);
  // clicked fires only on operator input, not on setChecked, which is why OnInitDialog sets
  // m_baudRate itself.
  connect(Widget<QRadioButton>(controls_, ids::kNormalUpdate), &QRadioButton::clicked, this,
          [this] { m_baudRate = kNormalBaud; });
  connect(Widget<QRadioButton>(controls_, ids::kQuickUpdate), &QRadioButton::clicked, this,
          [this] { m_baudRate = kQuickBaud; });
  connect(m_operationList, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The index is -1 when the list has no current entry; such values are ignored, so the cast in
    // OnStart always names one of the operations.
    if (index >= 0 && index < kOperationCount) m_operation = index;
  });
  for (QScrollBar* slider : {m_callSpeed, m_frameSpeed}) {
    // Keys reach the slider through the event filter, and both mouse and key actions end up in
    // OnScroll.
    connect(slider, &QScrollBar::actionTriggered, this, [this, slider](int action) { OnScroll(slider, action); });
    slider->installEventFilter(this);
  }
}

bool CVelmoDlg::eventFilter(QObject* watched, QEvent* event) {
  const bool slider = watched == m_callSpeed || watched == m_frameSpeed;
  // A scroll bar draws no focus of its own: the frame shows where the arrow keys go.
  if (slider && event->type() == QEvent::FocusIn) sliderFocus_->setWidget(static_cast<QWidget*>(watched));
  if (slider && event->type() == QEvent::FocusOut) sliderFocus_->setWidget(nullptr);
  if (event->type() == QEvent::KeyPress && slider) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is ignored so keypad arrows count too; with Shift, Ctrl or another
    // modifier the key goes to the slider unchanged.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (const auto action = ScrollBarKeyAction(key->key()); action && plain) {
      // triggerAction emits actionTriggered, so the key takes the same path through OnScroll as a
      // click; returning true keeps the scroll bar from also moving by itself.
      static_cast<QScrollBar*>(watched)->triggerAction(*action);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Fills the lists, selects Normal update, shows the instructions and the saved speeds, then puts
// the focus in the document path box.
void CVelmoDlg::OnInitDialog() {
  FillPortList();
  FillOperationList();
  Widget<QRadioButton>(controls_, ids::kNormalUpdate)->setChecked(true);
  m_baudRate = kNormalBaud;
  ShowInstructions();
  LoadSettings();
  SetNotice(std::string(texts::kNoticeStartup), NoticeKind::Prompt);
  auto* progress = Widget<QProgressBar>(controls_, ids::kProgressBar);
  progress->setRange(0, 100);
  progress->setValue(0);
  m_pathBox->setFocus();
}

void CVelmoDlg::FillPortList() {
  int selected = -1;
  for (const PortChoice& choice : ports_.entries) {
    // The current count is the index the entry is about to get; for example, a default that
    // matches the third entry selects index 2. If several entries match, the last one wins.
    if (!ports_.defaultPath.empty() && choice.path == ports_.defaultPath) selected = m_comList->count();
    // The item's text is the label and its data the port path; PortPath and SetPortText look up
    // the path in the data.
    m_comList->addItem(ShownFileName(choice.label), ShownFileName(choice.path));
  }
  // Without a default the list starts without a selection and Start refuses it.
  m_comList->setCurrentIndex(selected);
  // With no selection the edit text is cleared as well, so no stale text appears to name a port.
  if (selected < 0) m_comList->setEditText(QString());
}

void CVelmoDlg::FillOperationList() {
  // Typed text would be ignored: only a chosen entry counts, so there is nothing to type into.
  m_operationList->setEditable(false);
  for (unsigned operation = 0; operation < kOperationCount; ++operation) {
    m_operationList->addItem(FromUtf8(texts::OperationName(operation)));
  }
  m_operationList->setCurrentIndex(static_cast<int>(Operation::Upgrade));
  m_operation = static_cast<int>(Operation::Upgrade);
}

// If the instructions are missing, the window beeps, shows a message naming the expected file in
// the settings folder and puts placeholder text in the box.
void CVelmoDlg::ShowInstructions() {
  auto* box = Widget<QPlainTextEdit>(controls_, ids::kInstructions);
  const Instructions instructions = SettingsFile::ReadInstructions(workingDirectory_);
  if (!instructions.found) {
    presenter_.Beep();
    const std::string path = (workingDirectory_ / SettingsFile::kInstructionsName).string();
    presenter_.ShowMessage(this, FromUtf8(texts::kErrorCaption), ShownFileName(path) + FromUtf8(texts::kNoExit));
    box->setPlainText(FromUtf8(texts::kInstructionsMissing));
    return;
  }
  QString text = FromUtf8(instructions.text);
  // Windows line ends are turned into plain newlines before the text is shown.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box->setPlainText(text);
}

void CVelmoDlg::LoadSettings() {
  Settings settings = SettingsFile::LoadSettings(workingDirectory_);
  // A hand-edited value outside a slider's range would stall the exchange; the
  // slider and its number show the value that is used.
  SettingsFile::KeepInRange(settings);
  // The session's atomic factors hold the values in force; the sliders only show them.
  session_.Speeds().callSpeedFactor.store(settings.callSpeedFactor);
  session_.Speeds().frameSpeedFactor.store(settings.frameSpeedFactor);
  // The ranges are set before ShowSpeed positions the thumbs, so a position is not clamped to the
  // scroll bar's default range.
  m_callSpeed->setRange(SpeedFactors::kCallMin, SpeedFactors::kCallMax);
  m_frameSpeed->setRange(SpeedFactors::kFrameMin, SpeedFactors::kFrameMax);
  for (QScrollBar* slider : {m_callSpeed, m_frameSpeed}) {
    slider->setSingleStep(1);
    slider->setPageStep(kScrollPage);
    slider->setInvertedControls(false);  // the arrow keys move the thumb their way
    ShowSpeed(slider);
  }
}

void CVelmoDlg::SaveSettings() {
  // Saves the factors the session uses, which OnScroll keeps in range.
  SettingsFile::SaveSettings(workingDirectory_,
                             Settings{Speeds().callSpeedFactor.load(), Speeds().frameSpeedFactor.load()});
}

void CVelmoDlg::OnScroll(QScrollBar* slider, int action) {
  const std::optional<ScrollCode> code = ScrollCodeOf(action);
  // An action without a scroll code leaves the factor unchanged.
  if (!code) return;
  const bool call = slider == m_callSpeed;
  std::atomic<int>& factor = call ? session_.Speeds().callSpeedFactor : session_.Speeds().frameSpeedFactor;
  // ScrolledValue gets the current factor, the thumb position (used for a drag) and the slider's
  // bounds; the result becomes the factor the session reads.
  factor.store(ScrolledValue(*code, factor.load(), slider->sliderPosition(),
                             call ? SpeedFactors::kCallMin : SpeedFactors::kFrameMin,
                             call ? SpeedFactors::kCallMax : SpeedFactors::kFrameMax));
  // The thumb is then put back on the stored value, so it always shows the factor in use even when
  // ScrolledValue limits the value.
  ShowSpeed(slider);
}

void CVelmoDlg::ShowSpeed(QScrollBar* slider) {
  const bool call = slider == m_callSpeed;
  const int value = call ? Speeds().callSpeedFactor.load() : Speeds().frameSpeedFactor.load();
  // Moving the thumb here is no scroll action of the operator's.
  const QSignalBlocker quiet(slider);
  slider->setSliderPosition(value);
  // The number beside the slider shows the same value in decimal.
  SetText(call ? ids::kCallSpeedNumber : ids::kFrameSpeedNumber, std::to_string(value));
}

void CVelmoDlg::SetPortText(const QString& path) {
  // Matches the port path stored as item data; an unknown path selects nothing and appears as
  // typed text instead.
  const int index = m_comList->findData(path);
  m_comList->setCurrentIndex(index);
  if (index < 0) m_comList->setEditText(path);
}

void CVelmoDlg::SetDocumentText(const QString& path) { m_pathBox->setText(path); }

std::string CVelmoDlg::PortPath() const {
  const int index = m_comList->currentIndex();
  // Without typed paths, only a chosen entry counts: its path, or an empty string when nothing is
  // chosen.
  if (!ports_.typedPathsCount) return index >= 0 ? FileName(m_comList->itemData(index).toString()) : std::string();
  // The edit part completes a typed path to the entry's label, description
  // included: any entry's label names that entry's port.
  const QString text = m_comList->currentText();
  // An exact, case-sensitive label match gives that entry's stored path; any other text is taken
  // as a path with its surrounding spaces trimmed.
  const int labelled = m_comList->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (labelled >= 0) return FileName(m_comList->itemData(labelled).toString());
  return FileName(text.trimmed());
}

void CVelmoDlg::OnStart() {
  StartRequest request;
  request.documentPath = FileName(m_pathBox->text());
  request.portPath = PortPath();
  // The cast is valid because m_operation only ever takes indices below kOperationCount.
  request.operation = static_cast<Operation>(m_operation);
  request.baud = m_baudRate;
  session_.Start(request, KnownPort(request.portPath));
}

void CVelmoDlg::OnStop() { session_.Stop(); }

void CVelmoDlg::OnBrowse() {
  const QString filters = FromUtf8(texts::kBrowseFilterBin) + QStringLiteral(";;") + FromUtf8(texts::kBrowseFilterAll);
  const QString chosen = presenter_.ChooseFile(this, FromUtf8(texts::kBrowseTitle), filters);
  // A cancelled file dialog changes nothing; a chosen file is entered and a run starts at once.
  if (chosen.isEmpty()) return;
  m_pathBox->setText(chosen);
  OnStart();
}

void CVelmoDlg::done(int result) {
  // After EndRun no confirmation is asked. askingToClose_ tells OnEnding that a question is open,
  // and closeQuestionWithdrawn_ is reset before each question.
  if (!ended_ && Control().CloseNeedsConfirmation()) {
    askingToClose_ = true;
    closeQuestionWithdrawn_ = false;
    const bool yes = presenter_.Confirm(this, FromUtf8(texts::kAppTitle), FromUtf8(texts::kCloseWhileWriting));
    askingToClose_ = false;
    // A question withdrawn because the session ended is answered for the operator: the window closes as asked.
    if (!yes && !closeQuestionWithdrawn_) return;
  }
  EndRun();
  QDialog::done(result);
}

void CVelmoDlg::Terminate() {
  // Boxes and the module list over the window close first, so the run can end.
  for (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this;) {
    modal->close();
    QWidget* next = QApplication::activeModalWidget();
    if (next == modal) break;  // it refused to close
    modal = next;
  }
  // Unlike done, ending here never asks for confirmation.
  EndRun();
  QDialog::done(QDialog::Rejected);
}

void CVelmoDlg::OnEnding(Ending /*ending*/, const std::string& /*message*/) {
  // Nothing is being written any more: the question must not stand under the box that says how it ended.
  if (!askingToClose_) return;
  // Set before withdrawing, because WithdrawQuestion makes the waiting Confirm in done return at
  // once.
  closeQuestionWithdrawn_ = true;
  presenter_.WithdrawQuestion();
}

void CVelmoDlg::EndRun() {
  // ended_ makes this act only once among done, Terminate and the destructor.
  if (ended_) return;
  ended_ = true;
  // The timer is stopped before the session closes, so no tick reaches a closed session.
  timer_.stop();
  session_.Close();  // a session under way stopped and recorded; monitor halted, port and document closed
  // The speeds are saved only after the session has stopped changing them.
  SaveSettings();
}

void CVelmoDlg::ShowMessage(const std::string& text) {
  presenter_.ShowMessage(this, FromUtf8(texts::kAppTitle), FromUtf8(text));
}

void CVelmoDlg::Beep() { presenter_.Beep(); }

// The id must name a label of the template, since Widget returns null for any other control.
void CVelmoDlg::SetText(int id, const std::string& text) { Widget<QLabel>(controls_, id)->setText(FromUtf8(text)); }

// Every kind of notice is shown the same way in the notice field.
void CVelmoDlg::SetNotice(const std::string& text, NoticeKind /*kind*/) { SetText(ids::kNoticeField, text); }
void CVelmoDlg::SetModuleName(const std::string& text) { SetText(ids::kModuleField, text); }
void CVelmoDlg::SetStatusArrows(const std::string& text) { SetText(ids::kStatusField, text); }
void CVelmoDlg::SetPhaseText(const std::string& text) { SetText(ids::kPhaseField, text); }
void CVelmoDlg::SetPercentText(const std::string& text) { SetText(ids::kPercentField, text); }

// OnInitDialog set the range to 0 to 100; QProgressBar ignores a value outside its range.
void CVelmoDlg::SetProgress(int percent) { Widget<QProgressBar>(controls_, ids::kProgressBar)->setValue(percent); }

void CVelmoDlg::EnableControl(ViewControl control, bool enabled) {
  switch (control) {
    case ViewControl::Start: Item(ids::kStart)->setEnabled(enabled); break;
    case ViewControl::Stop: Item(ids::kStop)->setEnabled(enabled); break;
    case ViewControl::Operation: m_operationList->setEnabled(enabled); break;
    // The update mode covers both radio buttons.
    case ViewControl::UpdateMode:
      Item(ids::kNormalUpdate)->setEnabled(enabled);
      Item(ids::kQuickUpdate)->setEnabled(enabled);
      break;
    case ViewControl::PathBox: m_pathBox->setEnabled(enabled); break;
  }
}

void CVelmoDlg::FocusControl(ViewControl control, bool selectAll) {
  switch (control) {
    case ViewControl::Start: Item(ids::kStart)->setFocus(); break;
    case ViewControl::Stop: Item(ids::kStop)->setFocus(); break;
    case ViewControl::Operation: m_operationList->setFocus(); break;
    // The focus for the update mode goes to the Normal button.
    case ViewControl::UpdateMode: Item(ids::kNormalUpdate)->setFocus(); break;
    case ViewControl::PathBox:
      m_pathBox->setFocus();
      // selectAll applies only to the path box and is ignored for any other control.
      if (selectAll) m_pathBox->selectAll();
      break;
  }
}

void CVelmoDlg::StartTimer(int periodMs) { timer_.start(periodMs); }
void CVelmoDlg::KillTimer() { timer_.stop(); }

bool CVelmoDlg::ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) {
  // The dialog is owned by this window; chosen is filled only when the chooser returns true.
  return chooser_.Choose(this, request, chosen);
}

// Shown decoded, like the entries of the port list.
void CVelmoDlg::SetDocumentPath(const std::string& path) { m_pathBox->setText(ShownFileName(path)); }

}  // namespace velmo
