#include "DialogWindow.h"

namespace velmo {

DialogWindow::DialogWindow(const DialogTemplate& dialog, DialogStyle style, const StyleAdjustment& adjust)
    : memory_(BuildDialogMemory(dialog, style, adjust)) {}

DialogWindow::~DialogWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

INT_PTR DialogWindow::DoModal(HWND owner) {
  modal_ = true;
  ended_ = false;
  const auto* memory = reinterpret_cast<const DLGTEMPLATE*>(memory_.data());
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), memory, owner, &Procedure, reinterpret_cast<LPARAM>(this));
}

HWND DialogWindow::Create(HWND owner) {
  modal_ = false;
  ended_ = false;
  const auto* memory = reinterpret_cast<const DLGTEMPLATE*>(memory_.data());
  return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), memory, owner, &Procedure,
                                    reinterpret_cast<LPARAM>(this));
}

void DialogWindow::End(INT_PTR result) {
  if (ended_ || window_ == nullptr) return;
  ended_ = true;
  result_ = result;
  if (modal_) {
    EndDialog(window_, result);
  } else {
    DestroyWindow(window_);
  }
}

INT_PTR CALLBACK DialogWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<DialogWindow*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_ = window;
    return self->OnMessage(message, wParam, lParam);
  }
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr) return FALSE;  // messages before WM_INITDIALOG
  const INT_PTR handled = self->OnMessage(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    self->window_ = nullptr;
  }
  return handled;
}

}  // namespace velmo
