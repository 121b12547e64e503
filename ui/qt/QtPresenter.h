/*
 * Qt's presenter, which keeps a pointer to the question box that is open so that the question can
 * be withdrawn while Confirm is still waiting.
 */
#pragma once
#include "Presenter.h"

class QMessageBox;

namespace velmo {

class QtPresenter final : public Presenter {
 public:
  void ShowMessage(QWidget* owner, const QString& caption, const QString& text) override;
  void Beep() override;
  bool Confirm(QWidget* owner, const QString& caption, const QString& text) override;
  void WithdrawQuestion() override;
  QString ChooseFile(QWidget* owner, const QString& title, const QString& filters) override;

 private:
  QMessageBox* question_ = nullptr;  // while Confirm waits for the operator
};

}  // namespace velmo
