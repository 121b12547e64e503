#pragma once
// "Upgrade Document Info": the modules of the document as a check list, the
// document's date and version, and how many modules are checked. With a fixed
// selection every module is checked and nothing can be changed, so OK
// confirms the whole document.
#include <cstdint>
#include <vector>

#include "DialogWindow.h"
#include "SessionView.h"

namespace velmo {

class WinPresenter;

class CModuleListDlg final : public DialogWindow {
 public:
  // The request (its module table included) must outlive the dialog.
  CModuleListDlg(const ModuleListRequest& request, WinPresenter& presenter);

  // The checked modules' indices in table order, as collected by the last OK.
  const std::vector<std::uint8_t>& Chosen() const { return chosen_; }
  HWND ModuleList() const { return Item(ids::kModuleChecks); }

 private:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnInitDialog();
  void CreateModuleList();
  void OnAll();
  void OnOk();
  // The list's notifications; the value for DWLP_MSGRESULT.
  LRESULT OnListNotify(const NMHDR& header);
  void SetCheckedCount(std::size_t count);
  std::vector<std::uint8_t> CollectChecked() const;

  const ModuleListRequest& request_;
  WinPresenter& presenter_;
  std::vector<std::uint8_t> chosen_;
  bool filling_ = false;  // the dialog sets the checks itself
};

}  // namespace velmo
