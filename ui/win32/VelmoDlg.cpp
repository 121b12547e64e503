/*
 * Runs the main window: it builds the dialog from the main template, fills the port and operation
 * lists, shows the instructions and loads the speed settings, then hands operator actions (Start,
 * Stop, Browse, closing) to the UpgradeSession. The session calls back through the SessionView
 * methods to set texts, progress, enabled controls, focus and the handshake timer, and the
 * monitor's notifications come through notifications_, drained on the wake-up message. EndRun is
 * the one shutdown path, reached from closing, WM_DESTROY and the destructor; ended_ makes it run
 * once, killing the timer, closing the session, detaching the queue and saving the speeds.
 */
#include "VelmoDlg.h"

#include <commctrl.h>

#include "WinArtwork.h"
#include "ComPortChoices.h"
#include "KnownPort.h"
#include "ModuleListDlg.h"
#include "Protocol.h"
#include "ResourceIds.h"
#include "ScrollCode.h"
#include "SessionTexts.h"
#include "SettingsFile.h"
#include "Texts.h"
#include "UnitRecordJson.h"
#include "WideText.h"
#include "WinPresenter.h"

namespace velmo {
namespace {

// The operation list's entries are indices 0..2; a selection outside this range leaves m_operation
// as it was.
constexpr int kOperationCount = 3;
// The progress bar runs 0..100, so SetProgress can pass a percentage straight through.
constexpr int kProgressMaximum = 100;

// A caption without a system menu (no close and no minimise box), its own taskbar button.
constexpr DialogStyle kStyle{WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_3DLOOK, WS_EX_APPWINDOW};

// The port list takes a typed port name in its edit part; only a chosen
// entry counts in the operation list, so it has nothing to type into.
void OperationDropDownList(const ControlTemplate& control, DWORD& style) {
  // Clearing the drop-down bit before setting the drop-down-list bits gives a combo box with no
  // edit part; every other control keeps its template style.
  if (control.id == ids::kOperationList) style = (style & ~DWORD{CBS_DROPDOWN}) | CBS_DROPDOWNLIST;
}

// Falls back to "." when the current directory cannot be read, so the constructor always has some
// folder.
std::filesystem::path CurrentDirectory() {
  std::error_code error;
  std::filesystem::path directory = std::filesystem::current_path(error);
  return error ? std::filesystem::path(".") : directory;
}

// A multi-line edit box breaks lines at "\r\n" only.
std::wstring WithWindowsLineEnds(const std::wstring& text) {
  std::wstring result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Adds '\r' only before a bare '\n', so an existing "\r\n" is kept: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc".
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) result += L'\r';
    result += text[i];
  }
  return result;
}

std::wstring WindowText(HWND window) {
  // One more than the reported length for the terminating null; the resize to the count actually
  // copied drops that null and any slack.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Ties each slider to its number field, its bounds and the SpeedFactors member it drives, through
// a pointer to member, so LoadSettings, OnHScroll and ShowSpeed share one table.
struct SliderRange {
  int sliderId, numberId, minimum, maximum;
  std::atomic<int> SpeedFactors::*factor;
};
constexpr SliderRange kSliders[] = {
    {ids::kCallSpeedSlider, ids::kCallSpeedNumber, SpeedFactors::kCallMin, SpeedFactors::kCallMax,
     &SpeedFactors::callSpeedFactor},
    {ids::kFrameSpeedSlider, ids::kFrameSpeedNumber, SpeedFactors::kFrameMin, SpeedFactors::kFrameMax,
     &SpeedFactors::frameSpeedFactor},
};

// Gives nullptr for any control not in kSliders, which OnHScroll uses to ignore scroll messages
// from other controls.
const SliderRange* SliderOf(int id) {
  for (const SliderRange& slider : kSliders) {
    if (slider.sliderId == id) return &slider;
  }
  return nullptr;
}

// UpdateMode maps to the Normal button only; EnableControl switches the Quick button alongside it.
int ItemOf(ViewControl control) {
  switch (control) {
    case ViewControl::Start: return ids::kStart;
    case ViewControl::Stop: return ids::kStop;
    case ViewControl::Operation: return ids::kOperationList;
    case ViewControl::UpdateMode: return ids::kNormalUpdate;
    case ViewControl::PathBox: return ids::kPathBox;
  }
  // Reached only for a value outside the enum's cases; the path box is the fallback.
  return ids::kPathBox;
}

}  // namespace

// Members are built in declaration order, and workingDirectory_ and notifications_ come before
// session_, so the record path and the queue handed to the session are ready when it is made.
// Record errors reach the operator through ShowMessage, a message box owned by this window.
CVelmoDlg::CVelmoDlg(WinPresenter& presenter, PortChoices ports, std::filesystem::path settingsFolder,
                     LinkMaker makeLink)
    : DialogWindow(MainWindowTemplate(), kStyle, OperationDropDownList),
      presenter_(presenter),
      ports_(std::move(ports)),
      workingDirectory_(settingsFolder.empty() ? CurrentDirectory() : std::move(settingsFolder)),
      // The record of each unit goes to UPGRADES.JSONL beside CONFIG.INI.
      session_(*this, notifications_,
               RecordDestination{"velmo", workingDirectory_ / kRecordFileName,
                                 [this](const std::string& text) { ShowMessage(text); }},
               std::move(makeLink)) {}

// Whichever of WM_DESTROY or this call reaches EndRun first does the work; the guard in EndRun
// makes the other return at once.
CVelmoDlg::~CVelmoDlg() {
  if (Window() != nullptr) DestroyWindow(Window());
  EndRun();
}

INT_PTR CVelmoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(); return TRUE;  // the first control in tab order takes the focus: the path box
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_HSCROLL:
      OnHScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return TRUE;
    case WM_TIMER:
      // Only the handshake timer drives the session; any other timer id is left to default
      // handling.
      if (wParam != kHandshakeTimer) return FALSE;
      session_.OnTimer();
      return TRUE;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The owner-drawn static is the picture; other owner-drawn items are not handled here.
      if (item.CtlType != ODT_STATIC) return FALSE;
      DrawPicture(item.hDC, item.rcItem);
      return TRUE;
    }
    // FALSE lets default destruction go on; the run is ended here while the window still exists.
    case WM_DESTROY: EndRun(); return FALSE;
    // The monitor thread's queue posts this message; Drain then handles the queued notifications
    // on the window's thread.
    case WindowNotificationQueue::kWakeUp: notifications_.Drain(); return TRUE;
    default: return FALSE;
  }
}

void CVelmoDlg::OnInitDialog() {
  // Notifications posted from now on reach this window; EndRun clears the target again.
  notifications_.SetTarget(Window());
  // Shared icons of the program's resources: the system frees them.
  const HINSTANCE program = GetModuleHandleW(nullptr);
  m_hIcon = LoadIconW(program, MAKEINTRESOURCEW(VELMO_ICON_ID));
  const auto smallIcon =
      static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(VELMO_ICON_ID), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  SendMessageW(Window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  // Falls back to the big icon when the small size cannot be loaded.
  SendMessageW(Window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon != nullptr ? smallIcon : m_hIcon));
  FillPortList();
  FillOperationList();
  // Normal is checked and m_baudRate set to match, so button and rate agree before any click.
  CheckRadioButton(Window(), ids::kNormalUpdate, ids::kQuickUpdate, ids::kNormalUpdate);
  m_baudRate = kNormalBaud;
  ShowInstructions();
  LoadSettings();
  SetNotice(std::string(texts::kNoticeStartup), NoticeKind::Prompt);
  // PBM_SETRANGE32 takes the bounds in wParam and lParam: 0 and kProgressMaximum.
  SendDlgItemMessageW(Window(), ids::kProgressBar, PBM_SETRANGE32, 0, kProgressMaximum);
  SendDlgItemMessageW(Window(), ids::kProgressBar, PBM_SETPOS, 0, 0);
}

void CVelmoDlg::OnCommand(int id, int code) {
  switch (id) {
    case ids::kStart: OnStart(); break;
    case ids::kStop: OnStop(); break;
    case ids::kBrowse: OnBrowse(); break;
    case ids::kCancel: OnClose(); break;  // Close, Escape
    case ids::kNormalUpdate:
      // Only a click changes the rate; other notifications from the button are ignored.
      if (code == BN_CLICKED) m_baudRate = kNormalBaud;
      break;
    case ids::kQuickUpdate:
      if (code == BN_CLICKED) m_baudRate = kQuickBaud;
      break;
    case ids::kOperationList:
      if (code == CBN_SELCHANGE) {
        // CB_GETCURSEL returns -1 when nothing is selected, which the range check rejects.
        const auto index = static_cast<int>(SendDlgItemMessageW(Window(), ids::kOperationList, CB_GETCURSEL, 0, 0));
        if (index >= 0 && index < kOperationCount) m_operation = index;
      }
      break;
    default: break;
  }
}

void CVelmoDlg::FillPortList() {
  const HWND list = Item(ids::kComList);
  // Stays -1 when no entry matches, and CB_SETCURSEL with -1 leaves the list unselected.
  int selected = -1;
  for (const PortChoice& choice : ports_.entries) {
    const auto index =
        static_cast<int>(SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(choice.label).c_str())));
    // The index is the one CB_ADDSTRING returned, not a running count, so it names the right entry
    // wherever the list put it.
    if (!ports_.defaultPath.empty() && choice.path == ports_.defaultPath) selected = index;
  }
  // Without a default the list starts without a selection and Start refuses it.
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void CVelmoDlg::FillOperationList() {
  const HWND list = Item(ids::kOperationList);
  for (unsigned operation = 0; operation < kOperationCount; ++operation) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(texts::OperationName(operation)).c_str()));
  }
  // The enum value doubles as the list index, just as OnStart casts the index back to Operation.
  m_operation = static_cast<int>(Operation::Upgrade);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(m_operation), 0);
}

void CVelmoDlg::ShowInstructions() {
  const Instructions instructions = SettingsFile::ReadInstructions(workingDirectory_);
  // Without README.TXT the window still opens: a beep, a message naming the expected path, and a
  // placeholder in the instructions box.
  if (!instructions.found) {
    presenter_.Beep();
    const std::string path = Utf8((workingDirectory_ / SettingsFile::kInstructionsName).wstring());
    presenter_.ShowMessage(Window(), std::string(texts::kErrorCaption), path + std::string(texts::kNoExit));
    SetText(ids::kInstructions, std::string(texts::kInstructionsMissing));
    return;
  }
  // The file's text may use bare "\n", which the edit box would not break on.
  SetDlgItemTextW(Window(), ids::kInstructions, WithWindowsLineEnds(Wide(instructions.text)).c_str());
}

void CVelmoDlg::LoadSettings() {
  Settings settings = SettingsFile::LoadSettings(workingDirectory_);
  // A hand-edited value outside a slider's range would stall the exchange; the
  // slider and its number show the value that is used.
  SettingsFile::KeepInRange(settings);
  // The sliders drive the session's own factors; the dialog keeps no copy of them.
  session_.Speeds().callSpeedFactor.store(settings.callSpeedFactor);
  session_.Speeds().frameSpeedFactor.store(settings.frameSpeedFactor);
  for (const SliderRange& slider : kSliders) {
    // The range is set before ShowSpeed sets the position, so the position lands inside it.
    SetScrollRange(Item(slider.sliderId), SB_CTL, slider.minimum, slider.maximum, FALSE);
    ShowSpeed(slider.sliderId);
  }
}

void CVelmoDlg::SaveSettings() {
  // Reads the session's current factors, so slider moves made during the run are kept.
  SettingsFile::SaveSettings(workingDirectory_,
                             Settings{Speeds().callSpeedFactor.load(), Speeds().frameSpeedFactor.load()});
}

void CVelmoDlg::OnHScroll(HWND slider, int code, int thumbPosition) {
  const SliderRange* range = SliderOf(GetDlgCtrlID(slider));
  // Scroll codes outside LineLeft..EndScroll are ignored, as are controls not in kSliders.
  if (range == nullptr || code < static_cast<int>(ScrollCode::LineLeft) ||
      code > static_cast<int>(ScrollCode::EndScroll)) {
    return;
  }
  std::atomic<int>& factor = session_.Speeds().*(range->factor);
  // ScrolledValue derives the new value from the scroll code, the current value and the thumb
  // position within the slider's bounds; slider and number are then redrawn from the stored value.
  factor.store(
      ScrolledValue(static_cast<ScrollCode>(code), factor.load(), thumbPosition, range->minimum, range->maximum));
  ShowSpeed(range->sliderId);
}

void CVelmoDlg::ShowSpeed(int sliderId) {
  const SliderRange* range = SliderOf(sliderId);
  // Callers pass only slider ids from kSliders, so a range is found.
  const int value = (Speeds().*(range->factor)).load();
  SetScrollPos(Item(sliderId), SB_CTL, value, TRUE);
  SetText(range->numberId, std::to_string(value));
}

std::string CVelmoDlg::PortPath() const {
  // A chosen entry puts its label into the edit part.
  return PortPathOf(ports_, Utf8(WindowText(Item(ids::kComList))));
}

void CVelmoDlg::OnStart() {
  StartRequest request;
  // The dialog passes what the controls show without checking; the session decides whether it can
  // start.
  request.documentPath = Utf8(WindowText(Item(ids::kPathBox)));
  request.portPath = PortPath();
  request.operation = static_cast<Operation>(m_operation);
  request.baud = m_baudRate;
  session_.Start(request, KnownPort(request.portPath));
}

void CVelmoDlg::OnStop() { session_.Stop(); }

void CVelmoDlg::OnBrowse() {
  const std::string chosen = presenter_.ChooseFile(Window());
  // A cancelled dialog returns empty and leaves the path box as it was; a chosen file starts a run
  // at once.
  if (chosen.empty()) return;
  SetText(ids::kPathBox, chosen);
  OnStart();
}

void CVelmoDlg::OnClose() {
  // The question is asked only while the run has not ended and the session says closing needs
  // confirmation.
  if (!ended_ && Control().CloseNeedsConfirmation()) {
    // Tells OnEnding that a question is open; the withdrawn flag is reset for each question.
    askingToClose_ = true;
    closeQuestionWithdrawn_ = false;
    const bool yes =
        presenter_.Confirm(Window(), std::string(texts::kAppTitle), std::string(texts::kCloseWhileWriting));
    askingToClose_ = false;
    // A question withdrawn because the session ended is answered for the operator: the window closes as asked.
    if (!yes && !closeQuestionWithdrawn_) return;
  }
  // EndRun comes before End, so the session is closed and the settings saved while the window
  // still exists.
  EndRun();
  End(IDCANCEL);
}

void CVelmoDlg::OnEnding(Ending /*ending*/, const std::string& /*message*/) {
  // Nothing is being written any more: the question must not stand under the box that says how it ended.
  if (!askingToClose_) return;
  // Set before withdrawing, so when Confirm returns No, OnClose can tell the answer was not the
  // operator's and closes.
  closeQuestionWithdrawn_ = true;
  // The presenter ends the message box owned by this window with No.
  presenter_.WithdrawQuestion(Window());
}

void CVelmoDlg::EndRun() {
  // Runs once; later calls from WM_DESTROY or the destructor return here.
  if (ended_) return;
  ended_ = true;
  // The timer goes off and, after the session closes, the queue's target is cleared, so nothing
  // posted later is sent to this window.
  KillTimer();
  session_.Close();  // a session under way stopped and recorded; monitor halted, port and document closed
  notifications_.SetTarget(nullptr);
  SaveSettings();
}

void CVelmoDlg::ShowMessage(const std::string& text) {
  presenter_.ShowMessage(Window(), std::string(texts::kAppTitle), text);
}

void CVelmoDlg::Beep() { presenter_.Beep(); }

void CVelmoDlg::SetText(int id, const std::string& text) { SetDlgItemTextW(Window(), id, Wide(text).c_str()); }

// The kind is not shown; every notice goes to the same field.
void CVelmoDlg::SetNotice(const std::string& text, NoticeKind /*kind*/) { SetText(ids::kNoticeField, text); }
void CVelmoDlg::SetModuleName(const std::string& text) { SetText(ids::kModuleField, text); }
void CVelmoDlg::SetStatusArrows(const std::string& text) { SetText(ids::kStatusField, text); }
void CVelmoDlg::SetPhaseText(const std::string& text) { SetText(ids::kPhaseField, text); }
void CVelmoDlg::SetPercentText(const std::string& text) { SetText(ids::kPercentField, text); }

void CVelmoDlg::SetProgress(int percent) {
  SendDlgItemMessageW(Window(), ids::kProgressBar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

void CVelmoDlg::EnableControl(ViewControl control, bool enabled) {
  EnableWindow(Item(ItemOf(control)), enabled ? TRUE : FALSE);
  // Update mode is two radio buttons, and both are switched together.
  if (control == ViewControl::UpdateMode) EnableWindow(Item(ids::kQuickUpdate), enabled ? TRUE : FALSE);
}

void CVelmoDlg::FocusControl(ViewControl control, bool selectAll) {
  const HWND item = Item(ItemOf(control));
  // Through the dialog, so that the default button follows the focus.
  SendMessageW(Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
  // Focus through the dialog selects an edit box's whole text; with selectAll false that selection
  // is removed again.
  if (control == ViewControl::PathBox && !selectAll) SendMessageW(item, EM_SETSEL, static_cast<WPARAM>(-1), 0);
}

void CVelmoDlg::StartTimer(int periodMs) {
  // The period is kept for TimerActive and KillTimer; SetTimer with the same id replaces a running
  // timer.
  timerPeriod_ = static_cast<UINT>(periodMs);
  SetTimer(Window(), kHandshakeTimer, timerPeriod_, nullptr);
}

void CVelmoDlg::KillTimer() {
  // Nothing to do while off, and during destruction the window may already be gone.
  if (timerPeriod_ == 0) return;
  timerPeriod_ = 0;
  if (Window() != nullptr) ::KillTimer(Window(), kHandshakeTimer);
}

bool CVelmoDlg::ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) {
  CModuleListDlg dialog(request, presenter_);
  // Anything but OK, including a dialog that could not be made, leaves `chosen` untouched and
  // returns false.
  if (dialog.DoModal(Window()) != IDOK) return false;
  chosen = dialog.Chosen();
  return true;
}

void CVelmoDlg::SetDocumentPath(const std::string& path) { SetText(ids::kPathBox, path); }

}  // namespace velmo
