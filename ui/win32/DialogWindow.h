#pragma once
// A dialog of the system's own, built from a template of the shared table and
// run modally (the program) or modelessly (tests, which drive it with messages).
#include <vector>

#include <windows.h>

#include "DialogMemory.h"

namespace velmo {

class DialogWindow {
 public:
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
  virtual ~DialogWindow();

  // Runs until the dialog ends; its result, or -1 when it could not be made.
  INT_PTR DoModal(HWND owner);
  // Makes the dialog and returns at once; null when it could not be made.
  HWND Create(HWND owner);

  HWND Window() const { return window_; }
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  bool Ended() const { return ended_; }
  INT_PTR Result() const { return result_; }

 protected:
  DialogWindow(const DialogTemplate& dialog, DialogStyle style, const StyleAdjustment& adjust = {});

  // Ends a modal run with `result`, or destroys a modeless dialog.
  void End(INT_PTR result);
  // The dialog procedure's body: TRUE when handled (the result in DWLP_MSGRESULT where one is due).
  virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::vector<WORD> memory_;
  HWND window_ = nullptr;
  bool modal_ = false;
  bool ended_ = false;
  INT_PTR result_ = 0;
};

}  // namespace velmo
