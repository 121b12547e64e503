/*
 * Holds the layout of the two dialogs as compile-time tables. Each row gives a control's id, kind,
 * text and rectangle in dialog units, and each template pairs a title and client size with one
 * table. The builder walks a table in order, so row order decides the tab order, which label's
 * mnemonic reaches which control, and which controls fall inside a group box. Rows with id -1 are
 * created but never looked up. Callers reach the templates only through the two accessors, which
 * return references to objects that live for the whole run.
 */
#include "DialogTemplate.h"

#include <array>

#include "Texts.h"
#include "WindowTexts.h"

namespace velmo {
namespace {

using K = ControlKind;
namespace l = labels;

// Rows follow tab order, not screen order: the picture and the update group are drawn at the top
// but come last. The path box and the four buttons lie inside the document group's rectangle, and
// the two radio buttons lie inside the update group's, which puts them in a group of their own.
// The path box, for example, at 31..392 by 82..96, sits within the group's 23..399 by 68..128. The
// combo box heights of 64 and 50 give the size of the open list, not of the closed box.
constexpr std::array<ControlTemplate, 31> kMainControls = {{
    {-1, K::GroupBox, l::kDocumentGroup, 23, 68, 376, 60},
    {ids::kPathBox, K::LineEdit, "", 31, 82, 361, 14},
    {ids::kBrowse, K::PushButton, l::kBrowse, 37, 103, 50, 14},
    {ids::kStart, K::DefaultButton, l::kStart, 137, 103, 50, 14},
    {ids::kStop, K::PushButton, l::kStop, 237, 103, 50, 14, true},
    {ids::kCancel, K::PushButton, l::kClose, 337, 103, 50, 14},
    {-1, K::Label, l::kSelectCom, 66, 11, 60, 8},
    {ids::kComList, K::ComboBox, "", 66, 22, 78, 64},
    {-1, K::Label, l::kOperateScanner, 66, 37, 71, 8},
    {ids::kOperationList, K::ComboBox, "", 66, 48, 78, 50},
    {-1, K::Label, l::kCallSpeed, 269, 11, 90, 8},
    {ids::kCallSpeedSlider, K::ScrollBar, "", 268, 22, 139, 12},
    {ids::kCallSpeedNumber, K::Label, l::kNumberBlank, 361, 12, 13, 8},
    {-1, K::Label, l::kFrameSpeed, 270, 37, 122, 8},
    {ids::kFrameSpeedSlider, K::ScrollBar, "", 268, 48, 139, 12},
    {ids::kFrameSpeedNumber, K::Label, l::kNumberBlank, 395, 38, 13, 8},
    {-1, K::Label, l::kNotice, 26, 132, 40, 8},
    {ids::kNoticeField, K::Label, "", 71, 132, 328, 19},
    {-1, K::Label, l::kModule, 26, 155, 40, 8},
    {ids::kModuleField, K::Label, "", 71, 156, 328, 8},
    {-1, K::Label, l::kStatus, 26, 167, 40, 8},
    {ids::kStatusField, K::Label, "", 68, 168, 98, 8},
    {-1, K::Label, l::kProgress, 26, 178, 40, 8},
    {ids::kPhaseField, K::CenteredLabel, "", 69, 179, 27, 8},
    {ids::kProgressBar, K::ProgressBar, "", 101, 178, 296, 8},
    {ids::kInstructions, K::TextBox, "", 24, 194, 376, 75},
    {ids::kPercentField, K::CenteredLabel, "", 238, 166, 27, 8},
    {-1, K::Picture, "", 7, 11, 50, 50},
    {-1, K::GroupBox, l::kUpdateGroup, 148, 12, 115, 49},
    {ids::kNormalUpdate, K::RadioButton, l::kNormalUpdate, 151, 25, 100, 10},
    {ids::kQuickUpdate, K::RadioButton, l::kQuickUpdate, 151, 44, 105, 10},
}};

// The module check list has no row here; it is placed from kModuleChecksRect instead. OK is the
// default button, so Enter presses it, while ALL, the leftmost button, comes third in tab order.
constexpr std::array<ControlTemplate, 11> kModuleListControls = {{
    {ids::kOk, K::DefaultButton, l::kOk, 162, 243, 50, 14},
    {ids::kCancel, K::PushButton, l::kCancel, 256, 243, 50, 14},
    {ids::kAll, K::PushButton, l::kAll, 68, 243, 50, 14},
    {-1, K::Label, l::kDocumentDate, 72, 9, 149, 8},
    {ids::kDateField, K::CenteredLabel, "", 241, 9, 56, 8},
    {-1, K::Label, l::kDocumentVersion, 107, 23, 105, 8},
    {ids::kVersionField, K::CenteredLabel, "", 241, 22, 56, 8},
    {-1, K::Label, l::kCheckHint, 18, 195, 353, 8},
    {-1, K::Label, l::kCurrentSelected, 106, 215, 77, 8},
    {ids::kSelectedCount, K::Label, "", 190, 216, 21, 8},
    {-1, K::Label, l::kModuleUnit, 223, 215, 25, 8},
}};

// The spans refer to the namespace-scope arrays above, so the templates stay valid for as long as
// the program runs.
const DialogTemplate kMainWindow{texts::kAppTitle, 424, 283, kMainControls};
const DialogTemplate kModuleList{l::kModuleListTitle, 388, 273, kModuleListControls};

}  // namespace

// Both accessors hand out the same objects on every call.
const DialogTemplate& MainWindowTemplate() { return kMainWindow; }
const DialogTemplate& ModuleListTemplate() { return kModuleList; }

}  // namespace velmo
