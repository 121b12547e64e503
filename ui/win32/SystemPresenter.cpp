#include "SystemPresenter.h"

#include <commdlg.h>

#include <iterator>
#include <string_view>

#include "Texts.h"
#include "WideText.h"

namespace velmo {
namespace {

constexpr DWORD kLongPath = 32768;                     // the longest path the system's wide calls take
constexpr std::wstring_view kDialogClass = L"#32770";  // the system's class of dialogs and message boxes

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
  asking_ = true;
  // No is the default: Enter must not end a writing run.
  const int answer =
      MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  asking_ = false;
  return answer == IDYES;
}

void SystemPresenter::WithdrawQuestion(HWND owner) {
  if (!asking_) return;
  // The question is the system's message box: a dialog of this thread owned by `owner`.
  struct Search {
    HWND owner;
    HWND box = nullptr;
  } search{owner};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto& found = *reinterpret_cast<Search*>(data);
        wchar_t name[kDialogClass.size() + 1]{};
        GetClassNameW(window, name, static_cast<int>(std::size(name)));
        if (GetWindow(window, GW_OWNER) != found.owner || kDialogClass != name) return TRUE;
        found.box = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.box != nullptr) EndDialog(search.box, IDNO);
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
