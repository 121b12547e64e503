#include "ModuleListDlg.h"

#include <algorithm>
#include <string>

#include <commctrl.h>

#include "DisplayText.h"
#include "Texts.h"
#include "WideText.h"
#include "WinPresenter.h"
#include "WindowPlacement.h"

namespace velmo {
namespace {

// One byte per index: the loader refuses documents with more modules than that.
constexpr int kMostModules = 256;

// A caption without a system menu, so without a close box: Cancel or Escape end it.
constexpr DialogStyle kStyle{WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_3DLOOK};

bool CheckChanged(const NMLISTVIEW& change) {
  return (change.uChanged & LVIF_STATE) != 0 && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0;
}

}  // namespace

CModuleListDlg::CModuleListDlg(const ModuleListRequest& request, WinPresenter& presenter)
    : DialogWindow(ModuleListTemplate(), kStyle), request_(request), presenter_(presenter) {}

INT_PTR CModuleListDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(); return TRUE;  // the first control that takes the focus gets it: OK
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: OnOk(); return TRUE;
        case IDCANCEL: End(IDCANCEL); return TRUE;
        case ids::kAll:
          if (HIWORD(wParam) == BN_CLICKED) OnAll();
          return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.idFrom != ids::kModuleChecks) return FALSE;
      SetWindowLongPtrW(Window(), DWLP_MSGRESULT, OnListNotify(header));
      return TRUE;
    }
    default: return FALSE;
  }
}

void CModuleListDlg::OnInitDialog() {
  // A template puts the dialog at a corner of the owner's client area; centred,
  // it plainly belongs to the main window.
  CentreOverOwner(Window());
  SetDlgItemTextW(Window(), ids::kDateField, Wide(request_.date).c_str());
  SetDlgItemTextW(Window(), ids::kVersionField, Wide(request_.version).c_str());
  CreateModuleList();

  const std::size_t moduleCount = request_.modules != nullptr ? request_.modules->size() : 0;
  std::vector<bool> checked = request_.checked;
  checked.resize(moduleCount, false);
  const HWND list = ModuleList();
  filling_ = true;
  for (std::size_t i = 0; i < moduleCount; ++i) {
    std::wstring name = Wide(DisplayText((*request_.modules)[i].name));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);  // not sorted: item i is module i
    item.pszText = name.data();
    // The wide message by name: the commctrl macros pick the ANSI one, which reads one letter of a wide text.
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ListView_SetCheckState(list, static_cast<int>(i), checked[i] ? TRUE : FALSE);
  }
  filling_ = false;
  EnableWindow(Item(ids::kAll), request_.freeSelection ? TRUE : FALSE);
  SetCheckedCount(CollectChecked().size());
}

void CModuleListDlg::CreateModuleList() {
  RECT rect{kModuleChecksRect.x, kModuleChecksRect.y, kModuleChecksRect.x + kModuleChecksRect.width,
            kModuleChecksRect.y + kModuleChecksRect.height};
  MapDialogRect(Window(), &rect);
  // Made after the template's controls, the list follows them in the tab order.
  const HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"",
                                    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LVS_REPORT |
                                        LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                    rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, Window(),
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kModuleChecks)),
                                    GetModuleHandleW(nullptr), nullptr);
  SendMessageW(list, WM_SETFONT, SendMessageW(Window(), WM_GETFONT, 0, 0), FALSE);
  ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  RECT client{};
  GetClientRect(list, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

LRESULT CModuleListDlg::OnListNotify(const NMHDR& header) {
  switch (header.code) {
    case LVN_ITEMCHANGING:
      // A fixed selection keeps every box checked.
      return !filling_ && !request_.freeSelection && CheckChanged(reinterpret_cast<const NMLISTVIEW&>(header)) ? TRUE
                                                                                                               : FALSE;
    case LVN_ITEMCHANGED:
      if (!filling_ && CheckChanged(reinterpret_cast<const NMLISTVIEW&>(header))) {
        SetCheckedCount(CollectChecked().size());
      }
      return 0;
    case NM_CUSTOMDRAW: {
      auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      // The names of a fixed selection look as unchangeable as they are.
      if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && !request_.freeSelection) {
        draw.clrText = GetSysColor(COLOR_GRAYTEXT);
      }
      return CDRF_DODEFAULT;
    }
    default: return 0;
  }
}

void CModuleListDlg::OnAll() {
  const HWND list = ModuleList();
  const int count = ListView_GetItemCount(list);
  filling_ = true;
  for (int i = 0; i < count; ++i) ListView_SetCheckState(list, i, TRUE);
  filling_ = false;
  SetCheckedCount(static_cast<std::size_t>(count));
}

void CModuleListDlg::OnOk() {
  std::vector<std::uint8_t> checked = CollectChecked();
  SetCheckedCount(checked.size());
  if (checked.empty()) {
    presenter_.ShowMessage(Window(), std::string(texts::kAppTitle), std::string(texts::kSelectAtLeastOne));
    return;
  }
  chosen_ = std::move(checked);
  End(IDOK);
}

void CModuleListDlg::SetCheckedCount(std::size_t count) {
  SetDlgItemTextW(Window(), ids::kSelectedCount, std::to_wstring(count).c_str());
}

std::vector<std::uint8_t> CModuleListDlg::CollectChecked() const {
  std::vector<std::uint8_t> checked;
  const HWND list = ModuleList();
  const int count = std::min(ListView_GetItemCount(list), kMostModules);
  for (int i = 0; i < count; ++i) {
    if (ListView_GetCheckState(list, i)) checked.push_back(static_cast<std::uint8_t>(i));
  }
  return checked;
}

}  // namespace velmo
