#pragma once
// What the windows show beside themselves: message boxes, the beep and the
// open-file dialog. The real one is modal; tests record instead of blocking.
#include <QString>

class QWidget;

namespace velmo {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // A modal box with OK only, owned by `owner`; returns when closed.
  virtual void ShowMessage(QWidget* owner, const QString& caption, const QString& text) = 0;
  virtual void Beep() = 0;
  // A modal question with Yes and No, No the default; true on Yes.
  virtual bool Confirm(QWidget* owner, const QString& caption, const QString& text) = 0;
  // Closes an open question whose reason has passed; its Confirm returns false.
  virtual void WithdrawQuestion() = 0;
  // The open-file dialog: the chosen file's full path, empty when cancelled.
  virtual QString ChooseFile(QWidget* owner, const QString& title, const QString& filters) = 0;
};

}  // namespace velmo
