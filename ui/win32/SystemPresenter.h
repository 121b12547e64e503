#pragma once
#include "WinPresenter.h"

namespace velmo {

// The system's message boxes, beep and open-file dialog.
class SystemPresenter final : public WinPresenter {
 public:
  void ShowMessage(HWND owner, const std::string& caption, const std::string& text) override;
  void Beep() override;
  bool Confirm(HWND owner, const std::string& caption, const std::string& text) override;
  void WithdrawQuestion(HWND owner) override;
  std::string ChooseFile(HWND owner) override;

 private:
  bool asking_ = false;  // a Confirm waits for the operator
};

}  // namespace velmo
