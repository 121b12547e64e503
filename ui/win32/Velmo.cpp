#include "Velmo.h"

#include <filesystem>
#include <string>

#include <windows.h>

#include <commctrl.h>

#include "PortChoices.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "SystemPresenter.h"
#include "UserConfigFolder.h"
#include "VelmoDlg.h"

namespace velmo {
namespace {

std::filesystem::path ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return std::filesystem::path(path.substr(0, length)).parent_path();
    path.resize(path.size() * 2);  // cut short: a longer buffer
  }
}

// Where CONFIG.INI and README.TXT live: the working directory when it holds
// them, else the user's folder, seeded with the README.TXT shipped beside the program.
std::filesystem::path ChooseSettingsFolder() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return SettingsFolder::Choose(error ? std::filesystem::path(".") : current, UserConfigFolder(),
                                {ProgramFolder() / SettingsFile::kInstructionsName});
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
