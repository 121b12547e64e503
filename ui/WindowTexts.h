/*
 * Lists the fixed label texts of the main window and the module list. The dialog templates refer
 * to these by name. In each one an "&" marks the next letter as the Alt shortcut; the builder
 * gives a label that holds one a buddy, and it strips the marker when it measures the text.
 */
#pragma once
// The labels of the two windows. Message texts are in core's Texts.h; these
// appear only on the controls. Full-width punctuation stays as it stands.
#include <string_view>

namespace velmo::labels {

// Main window.
constexpr std::string_view kDocumentGroup = "Current Operating Document(&F):";
constexpr std::string_view kBrowse = "Browse(&B).";
constexpr std::string_view kStart = "Start(&S)";
constexpr std::string_view kStop = "Stop(&E)";
constexpr std::string_view kClose = "Close(&X)";
constexpr std::string_view kSelectCom = "Please Select Com(&C):";
constexpr std::string_view kOperateScanner = "Operate Scanner(&O):";
constexpr std::string_view kCallSpeed = "Call Speed Factor(&H):";
constexpr std::string_view kFrameSpeed = "Communication Speed Factor(&T):";
// Three blanks give the two number labels a width-holding text when they are built.
constexpr std::string_view kNumberBlank = "   ";
constexpr std::string_view kNotice = "Notice：";
constexpr std::string_view kModule = "Module：";
constexpr std::string_view kStatus = "Status：";
constexpr std::string_view kProgress = "Progress：";
constexpr std::string_view kUpdateGroup = "Upgrade";
// The letter in brackets is shown only as text: with no "&" in it, neither radio button gets a
// mnemonic.
constexpr std::string_view kNormalUpdate = "PowerOn (N)ormalUpdate";
constexpr std::string_view kQuickUpdate = "SelectMenu (Q)uickUpdate";

// Module list.
constexpr std::string_view kModuleListTitle = "Upgrade Document Info";
// "&O" and "&C" here belong to the module list, so they do not clash with the main window's
// Operate and Select Com keys.
constexpr std::string_view kOk = "Ok(&O)";
constexpr std::string_view kCancel = "Cancel(&C)";
constexpr std::string_view kAll = "ALL(&A)";
constexpr std::string_view kDocumentDate = "* Upgrade Document Manufacture Date：";
constexpr std::string_view kDocumentVersion = "Upgrade Document Version：";
constexpr std::string_view kCheckHint =
    "Click the check box in the above module list, select the function module to be operated.";
constexpr std::string_view kCurrentSelected = "Current selected ：";
constexpr std::string_view kModuleUnit = "Moudle";

}  // namespace velmo::labels
