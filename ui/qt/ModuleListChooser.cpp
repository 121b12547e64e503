/*
 * Runs the module list dialog modally on the owner and hands back the checked indices only when it
 * ends with OK.
 */
#include "ModuleListChooser.h"

#include "ModuleListDlg.h"

namespace velmo {

bool ModuleListChooser::Choose(QWidget* owner, const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) {
  CModuleListDlg dialog(owner, request, presenter_);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Left untouched when the dialog is cancelled, so the caller's previous choice survives a false
  // return.
  chosen = dialog.Chosen();
  return true;
}

}  // namespace velmo
