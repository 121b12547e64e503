/*
 * Runs a dialog built from in-memory template words, modally or modelessly, and sends each message
 * to the derived class's OnMessage through a static procedure that finds the object in DWLP_USER.
 * On WM_INITDIALOG the object arrives in lParam and is stored with its window handle, and one-line
 * labels are widened before the derived class sees the message.
 */
#include "DialogWindow.h"

#include <string>

namespace velmo {
namespace {

// Only left-aligned static labels without word wrap are fitted.
bool IsOneLineStatic(HWND child) {
  wchar_t kind[16] = {};
  GetClassNameW(child, kind, 16);
  return lstrcmpiW(kind, L"Static") == 0 && (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_LEFTNOWORDWRAP;
}

// A one-line label grows to the right until its text fits: the dialog's face
// stands in for the designed one and may set the text wider than its box.
void FitLabel(HWND dialog, HWND label) {
  const int length = GetWindowTextLengthW(label);
  if (length == 0) return;
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // The buffer has room for the terminator; resizing to the count GetWindowTextW returns drops the
  // terminator and any shortfall.
  text.resize(static_cast<std::size_t>(GetWindowTextW(label, text.data(), length + 1)));
  HDC dc = GetDC(label);
  // The text is measured in the label's own font, and the old object is selected back before the
  // DC is released.
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT needed{};
  const UINT prefix = (GetWindowLongPtrW(label, GWL_STYLE) & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_SINGLELINE | prefix);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  RECT placed{};
  GetWindowRect(label, &placed);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
  // Labels only grow: a box that is already wide enough keeps its size.
  if (needed.right <= placed.right - placed.left) return;
  SetWindowPos(label, nullptr, 0, 0, needed.right, placed.bottom - placed.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FitLabels(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsOneLineStatic(child)) FitLabel(dialog, child);
  }
}

}  // namespace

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
  // A second End, or one after the window is gone, does nothing.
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
    FitLabels(window);
    return self->OnMessage(message, wParam, lParam);
  }
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, DWLP_USER));
  // Messages sent before WM_INITDIALOG find no pointer yet and get the default handling.
  if (self == nullptr) return FALSE;  // messages before WM_INITDIALOG
  const INT_PTR handled = self->OnMessage(message, wParam, lParam);
  // After WM_NCDESTROY the handle is gone, so the link is cleared. The destructor then does not
  // destroy it again, and later messages find no object.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    self->window_ = nullptr;
  }
  return handled;
}

}  // namespace velmo
