#pragma once
// What the Windows dialogs show beside themselves: message boxes, the beep and
// the open-file dialog. The real one is modal; tests record instead of blocking.
// Texts are UTF-8.
#include <string>

#include <windows.h>

namespace velmo {

class WinPresenter {
 public:
  virtual ~WinPresenter() = default;
  // A modal box with OK only, owned by `owner`; returns when closed.
  virtual void ShowMessage(HWND owner, const std::string& caption, const std::string& text) = 0;
  virtual void Beep() = 0;
  // A modal question with Yes and No, No the default; true on Yes.
  virtual bool Confirm(HWND owner, const std::string& caption, const std::string& text) = 0;
  // Closes the open question of `owner` whose reason has passed; its Confirm returns false.
  virtual void WithdrawQuestion(HWND owner) = 0;
  // The open-file dialog: the chosen file's full path, empty when cancelled.
  virtual std::string ChooseFile(HWND owner) = 0;
};

}  // namespace velmo
