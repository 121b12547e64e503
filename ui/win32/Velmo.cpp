#include "Velmo.h"

#include <filesystem>

#include <windows.h>

#include <commctrl.h>

#include "PortChoices.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "SystemPresenter.h"
#include "VelmoDlg.h"

namespace velmo {
namespace {

// The folder of CONFIG.INI and UPGRADES.JSONL by the one folder rule, given
// the README.TXT shipped beside the program when it has none.
std::filesystem::path ChooseSettingsFolder() {
  const SettingsFolder::Places places = SettingsFolder::OfThisProcess();
  const std::filesystem::path folder = SettingsFolder::Make(places);
  SettingsFolder::ProvideInstructions(folder, {places.programFolder / SettingsFile::kInstructionsName});
  return folder;
}

}  // namespace

int CVelmoApp::InitInstance() {
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                     ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&classes);
  SystemPresenter presenter;
  CVelmoDlg window(presenter, DiscoverPortChoices(), ChooseSettingsFolder());
  if (window.DoModal(nullptr) == -1) {
    presenter.ShowMessage(nullptr, "velmo", "The main window could not be made.");
    return 1;
  }
  return 0;
}

}  // namespace velmo
