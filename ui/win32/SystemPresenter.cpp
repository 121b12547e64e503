#include "SystemPresenter.h"

#include <commdlg.h>

#include "Texts.h"
#include "WideText.h"

namespace velmo {
namespace {

constexpr DWORD kLongPath = 32768;  // the longest path the system's wide calls take

// Pairs of a filter's name and pattern, the list ended by an empty pair.
std::wstring BrowseFilters() {
  std::wstring filters;
  for (auto [name, pattern] :
       {std::pair{texts::kBrowseFilterBin, "*.BIN"}, std::pair{texts::kBrowseFilterAll, "*.*"}}) {
    filters += Wide(name);
    filters += L'\0';
    filters += Wide(pattern);
    filters += L'\0';
  }
  return filters + L'\0';
}

}  // namespace

void SystemPresenter::ShowMessage(HWND owner, const std::string& caption, const std::string& text) {
  MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), MB_OK);
}

void SystemPresenter::Beep() { MessageBeep(MB_OK); }

bool SystemPresenter::Confirm(HWND owner, const std::string& caption, const std::string& text) {
  // No is the default: Enter must not end a writing run.
  return MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
         IDYES;
}

std::string SystemPresenter::ChooseFile(HWND owner) {
  const std::wstring filters = BrowseFilters();
  const std::wstring title = Wide(texts::kBrowseTitle);
  std::wstring file(kLongPath, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kLongPath;
  dialog.lpstrInitialDir = L".";
  dialog.lpstrTitle = title.c_str();
  // The file must exist: a typed name that does not would only fail at Start.
  dialog.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
  if (!GetOpenFileNameW(&dialog)) return {};
  return Utf8(file.c_str());
}

}  // namespace velmo
