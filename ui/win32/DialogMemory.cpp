#include "DialogMemory.h"

#include <commctrl.h>

#include "WideText.h"

namespace velmo {
namespace {

// The face and size the templates were drawn for; where the face is missing
// the system substitutes one, and the dialog units follow that font.
constexpr wchar_t kFontFace[] = L"\u5B8B\u4F53";  // 宋体
constexpr WORD kFontPoints = 12;

// Predefined window classes by their atoms in a template.
constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082, kScrollBarAtom = 0x0084,
               kComboBoxAtom = 0x0085;

class Words {
 public:
  void Add16(WORD value) { words_.push_back(value); }
  void Add32(DWORD value) {
    Add16(LOWORD(value));
    Add16(HIWORD(value));
  }
  void AddText(std::wstring_view text) {
    words_.insert(words_.end(), text.begin(), text.end());
    Add16(0);
  }
  void AddAtom(WORD atom) {
    Add16(0xFFFF);
    Add16(atom);
  }
  void AlignToDword() {
    if (words_.size() % 2 != 0) Add16(0);
  }
  std::vector<WORD> Take() { return std::move(words_); }

 private:
  std::vector<WORD> words_;
};

void AddClass(Words& words, ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
    case ControlKind::PushButton:
    case ControlKind::DefaultButton:
    case ControlKind::RadioButton: words.AddAtom(kButtonAtom); break;
    case ControlKind::LineEdit:
    case ControlKind::TextBox: words.AddAtom(kEditAtom); break;
    case ControlKind::Label:
    case ControlKind::CenteredLabel:
    case ControlKind::Picture: words.AddAtom(kStaticAtom); break;
    case ControlKind::ComboBox: words.AddAtom(kComboBoxAtom); break;
    case ControlKind::ScrollBar: words.AddAtom(kScrollBarAtom); break;
    case ControlKind::ProgressBar: words.AddText(PROGRESS_CLASSW); break;
  }
}

}  // namespace

DWORD ControlStyle(const ControlTemplate& control) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  // Fields the code fills show their text as it stands; a label's "&" marks its key.
  const DWORD prefix = control.id == -1 ? 0 : SS_NOPREFIX;
  switch (control.kind) {
    case ControlKind::GroupBox: style |= BS_GROUPBOX; break;
    case ControlKind::LineEdit: style |= ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP; break;
    case ControlKind::TextBox:
      style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
      break;
    case ControlKind::PushButton: style |= BS_PUSHBUTTON | WS_TABSTOP; break;
    case ControlKind::DefaultButton: style |= BS_DEFPUSHBUTTON | WS_TABSTOP; break;
    case ControlKind::Label: style |= (IsOneLineLabel(control) ? SS_LEFTNOWORDWRAP : SS_LEFT) | prefix; break;
    case ControlKind::CenteredLabel: style |= SS_CENTER | prefix; break;
    case ControlKind::ComboBox: style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP; break;
    case ControlKind::ScrollBar: style |= SBS_HORZ | WS_TABSTOP; break;
    case ControlKind::ProgressBar: style |= WS_BORDER; break;
    case ControlKind::Picture: style |= SS_OWNERDRAW; break;
    case ControlKind::RadioButton: style |= BS_AUTORADIOBUTTON; break;
  }
  if (control.disabled) style |= WS_DISABLED;
  return style;
}

std::vector<WORD> BuildDialogMemory(const DialogTemplate& dialog, DialogStyle dialogStyle,
                                    const StyleAdjustment& adjust) {
  Words words;
  words.Add16(1);       // version of the extended form
  words.Add16(0xFFFF);  // its signature
  words.Add32(0);       // help id
  words.Add32(dialogStyle.extendedStyle);
  words.Add32(dialogStyle.style | DS_SETFONT);
  words.Add16(static_cast<WORD>(dialog.controls.size()));
  for (int value : {0, 0, dialog.width, dialog.height}) words.Add16(static_cast<WORD>(value));
  words.Add16(0);  // no menu
  words.Add16(0);  // the standard dialog class
  words.AddText(Wide(dialog.title));
  words.Add16(kFontPoints);
  words.Add16(FW_NORMAL);
  words.Add16(MAKEWORD(FALSE, GB2312_CHARSET));  // italic, then the character set
  words.AddText(kFontFace);

  bool previousWasRadio = false;
  for (const ControlTemplate& control : dialog.controls) {
    DWORD style = ControlStyle(control);
    // A run of radio buttons is one group, reached by one tab stop.
    const bool radio = control.kind == ControlKind::RadioButton;
    if (radio && !previousWasRadio) style |= WS_GROUP | WS_TABSTOP;
    if (!radio && previousWasRadio) style |= WS_GROUP;
    previousWasRadio = radio;
    if (adjust) adjust(control, style);

    words.AlignToDword();
    words.Add32(0);  // help id
    words.Add32(0);  // extended style
    words.Add32(style);
    for (int value : {control.x, control.y, control.width, control.height}) words.Add16(static_cast<WORD>(value));
    words.Add32(static_cast<DWORD>(control.id));
    AddClass(words, control.kind);
    words.AddText(Wide(control.text));
    words.Add16(0);  // no creation data
  }
  return words.Take();
}

}  // namespace velmo
