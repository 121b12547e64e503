#pragma once
// Message boxes, beeps and the open-file dialog recorded instead of shown, so
// a test runs without a modal loop; the file dialog answers what it is told.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "Presenter.h"

namespace velmo::test {

struct ShownMessage {
  QString caption;
  QString text;
};

class RecordingPresenter final : public Presenter {
 public:
  void ShowMessage(QWidget* /*owner*/, const QString& caption, const QString& text) override {
    messages.push_back({caption, text});
  }
  void Beep() override { ++beeps; }
  bool Confirm(QWidget* /*owner*/, const QString& caption, const QString& text) override {
    questions.push_back({caption, text});
    asking = true;
    if (whileAsking) whileAsking();  // what happens while the question is open
    asking = false;
    return confirmAnswer && !withdrawn;
  }
  void WithdrawQuestion() override {
    if (asking) withdrawn = true;
  }
  QString ChooseFile(QWidget* /*owner*/, const QString& title, const QString& filters) override {
    fileDialogs.push_back(title + QStringLiteral(" | ") + filters);
    return fileAnswer;
  }

  QStringList Texts() const {
    QStringList texts;
    for (const ShownMessage& message : messages) texts << message.text;
    return texts;
  }

  std::vector<ShownMessage> messages;
  std::vector<ShownMessage> questions;
  bool confirmAnswer = false;  // No, the default button
  std::function<void()> whileAsking;
  bool asking = false;
  bool withdrawn = false;
  int beeps = 0;
  QString fileAnswer;  // empty: the operator cancels
  QStringList fileDialogs;
};

}  // namespace velmo::test
