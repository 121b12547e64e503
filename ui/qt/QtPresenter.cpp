/*
 * Qt's implementation of the presenter: message boxes and questions run their own modal loop and
 * return when closed, and a pending question can be ended from outside through the pointer held
 * while it waits.
 */
#include "QtPresenter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace velmo {

void QtPresenter::ShowMessage(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);  // "<128>" and the like are text, not markup
  box.exec();
}

void QtPresenter::Beep() { QApplication::beep(); }

bool QtPresenter::Confirm(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);  // Enter must not end a writing run
  box.setEscapeButton(QMessageBox::No);
  // The box lives on this stack frame; the pointer is set only for the duration of exec and
  // cleared before returning, so WithdrawQuestion never reaches a box that is gone.
  question_ = &box;
  const bool yes = box.exec() == QMessageBox::Yes;
  question_ = nullptr;
  return yes;
}

void QtPresenter::WithdrawQuestion() {
  // Ending the box with No makes exec return No, so the waiting Confirm returns false; with no
  // question open nothing happens.
  if (question_ != nullptr) question_->done(QMessageBox::No);
}

QString QtPresenter::ChooseFile(QWidget* owner, const QString& title, const QString& filters) {
  // The file dialog opens in the process's current directory.
  return QFileDialog::getOpenFileName(owner, title, QStringLiteral("."), filters);
}

}  // namespace velmo
