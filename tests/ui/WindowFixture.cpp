/*
 * Gives each window test a fresh working folder with an instructions file, then builds and shows
 * the main window over the recording presenter and reads its controls back by id. SetUp moves the
 * process into that folder. TearDown destroys the window before moving back, so the window never
 * outlives the folder it works in. Module-list answers wait in a queue. A repeating timer, started
 * whenever one is queued, hands the front answer to whichever module list is the active modal
 * widget, so a test can reply from inside that dialog's own loop.
 */
#include "WindowFixture.h"

#include <fstream>
#include <ostream>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "PatternBytes.h"

namespace velmo::test {

void PrintTo(const Enabling& e, std::ostream* out) {
  *out << "{start " << e.start << ", stop " << e.stop << ", operation " << e.operation << ", update mode "
       << e.updateMode << ", timer " << e.timer << "}";
}

// The previous folder is kept for TearDown, and the move happens before any file is written
// because the window works in the current folder.
void WindowFixture::SetUp() {
  previousDir_ = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  WriteFile("README.TXT", "How to upgrade\r\nline two\r\n");
  // A modal module list is answered from inside its own loop; polling at a
  // modest rate keeps the waiting cheap.
  modalPoll_.setInterval(10);
  QObject::connect(&modalPoll_, &QTimer::timeout, [this] { AnswerOpenModuleList(); });
}

void WindowFixture::TearDown() {
  // The poll stops first so no answer reaches a window being destroyed, and the window goes before
  // the folder changes back.
  modalPoll_.stop();
  window.reset();
  std::filesystem::current_path(previousDir_);
}

CVelmoDlg& WindowFixture::Open(PortChoices ports) {
  window = std::make_unique<CVelmoDlg>(presenter, chooser, std::move(ports));
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  return *window;
}

std::string WindowFixture::WriteDocument(const std::string& name, DocumentKind kind,
                                         const std::vector<std::pair<std::uint16_t, std::size_t>>& modules) {
  DocumentBuilder builder;
  builder.SetKind(kind).SetDate("2024-05-01").SetVersion("V3.10");
  for (const auto& [id, length] : modules) {
    builder.Add({id, "MODULE " + std::to_string(id), PatternBytes(length, id)});
  }
  const std::filesystem::path path = dir / name;
  EXPECT_TRUE(builder.WriteTo(path));
  return path.string();
}

void WindowFixture::WriteFile(const std::string& name, const std::string& text) const {
  std::ofstream(dir / name, std::ios::binary) << text;
}

QString WindowFixture::Text(int id) const {
  if (auto* label = W<QLabel>(id)) return label->text();
  if (auto* edit = W<QLineEdit>(id)) return edit->text();
  ADD_FAILURE() << "control " << id << " has no text";
  return {};
}

Enabling WindowFixture::Controls() const {
  return {W(ids::kStart)->isEnabled(), W(ids::kStop)->isEnabled(), W(ids::kOperationList)->isEnabled(),
          W(ids::kNormalUpdate)->isEnabled() && W(ids::kQuickUpdate)->isEnabled(), window->TimerActive()};
}

void WindowFixture::Post(Note note, std::uint32_t first, std::uint32_t second) {
  window->Relay().Post({window->Control().CurrentSession(), {note, first, second}});
}

void WindowFixture::AnswerModuleList(std::function<void(CModuleListDlg&)> answer) {
  answers_.push_back(std::move(answer));
  modalPoll_.start();
}

void WindowFixture::AnswerOpenModuleList() {
  auto* dialog = qobject_cast<CModuleListDlg*>(QApplication::activeModalWidget());
  if (dialog == nullptr || answers_.empty()) return;
  // The answer leaves the queue, and the timer stops if the queue is now empty, before the answer
  // runs, because the answer may close this list and let the next one open.
  const auto answer = std::move(answers_.front());
  answers_.pop_front();
  if (answers_.empty()) modalPoll_.stop();
  ++moduleListsAnswered;
  answer(*dialog);
}

}  // namespace velmo::test
