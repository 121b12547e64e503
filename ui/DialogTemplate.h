#pragma once
// The two dialog templates as data: every control with its id, kind, text and
// rectangle in dialog units, in template order (which is the tab order).
#include <span>
#include <string_view>

namespace velmo {

enum class ControlKind {
  GroupBox,
  LineEdit,  // single line, border, scrolls horizontally
  TextBox,   // multi-line, read-only, vertical scroll bar
  PushButton,
  DefaultButton,
  Label,  // left aligned; one line high labels never wrap
  CenteredLabel,
  ComboBox,   // drop-down with an edit part; the height is that of the open list
  ScrollBar,  // horizontal
  ProgressBar,
  Picture,
  RadioButton,
};

struct ControlTemplate {
  int id;  // -1: the code never addresses it
  ControlKind kind;
  std::string_view text;
  int x, y, width, height;  // dialog units
  bool disabled = false;
};

// Labels up to this height hold one line: they never wrap, and grow to the
// right when the face in use sets their text wider than the box.
constexpr int kOneLineUnits = 10;
constexpr bool IsOneLineLabel(const ControlTemplate& control) {
  return control.kind == ControlKind::Label && control.height <= kOneLineUnits;
}

struct DialogTemplate {
  std::string_view title;
  int width, height;  // dialog units of the client area
  std::span<const ControlTemplate> controls;
};

// Control ids the code addresses.
namespace ids {
constexpr int kOk = 1, kCancel = 2;
// Main window.
constexpr int kNormalUpdate = 1001, kQuickUpdate = 1002, kOperationList = 1003, kComList = 1004;
constexpr int kPathBox = 1008, kBrowse = 1009, kStart = 1010, kStop = 1011;
constexpr int kProgressBar = 1013, kInstructions = 1014, kStatusField = 1015, kModuleField = 1016;
constexpr int kNoticeField = 1017, kPhaseField = 1019, kPercentField = 1020;
constexpr int kCallSpeedNumber = 1022, kFrameSpeedNumber = 1023, kCallSpeedSlider = 1028, kFrameSpeedSlider = 1029;
// Module list.
constexpr int kAll = 3, kModuleChecks = 101;
constexpr int kDateField = 1032, kSelectedCount = 1033, kVersionField = 1034;
}  // namespace ids

// The module list's check list (id ids::kModuleChecks) is no part of template
// 129: it was placed in pixels at (50, 70)-(695, 380) for a font of 8 by 16
// pixel base units. The same rectangle in dialog units keeps its place in any font.
struct UnitRect {
  int x, y, width, height;
};
constexpr UnitRect kModuleChecksRect{25, 35, 323, 155};

const DialogTemplate& MainWindowTemplate();  // 102
const DialogTemplate& ModuleListTemplate();  // 129

}  // namespace velmo
