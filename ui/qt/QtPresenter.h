#pragma once
#include "Presenter.h"

namespace velmo {

class QtPresenter final : public Presenter {
 public:
  void ShowMessage(QWidget* owner, const QString& caption, const QString& text) override;
  void Beep() override;
  bool Confirm(QWidget* owner, const QString& caption, const QString& text) override;
  QString ChooseFile(QWidget* owner, const QString& title, const QString& filters) override;
};

}  // namespace velmo
