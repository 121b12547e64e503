#pragma once
// The main window on the offscreen platform in a fresh current folder, with
// message boxes recorded and the module list answered by clicks.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTest>
#include <QTimer>

#include "DocumentBuilder.h"
#include "ModuleListChooser.h"
#include "ModuleListDlg.h"
#include "RecordingPresenter.h"
#include "TempDir.h"
#include "VelmoDlg.h"

// Runs the event loop until `condition` holds; fails the test at the deadline.
#define WAIT_UNTIL(condition)                                                                          \
  ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, velmo::test::kDeadlineMs)) \
      << "still false: " #condition

namespace velmo::test {

constexpr int kDeadlineMs = 15000;

// Which controls the operator can use, and whether the handshake timer runs.
struct Enabling {
  bool start, stop, operation, updateMode, timer;
  bool operator==(const Enabling&) const = default;
};
constexpr Enabling kIdle{true, false, true, true, false};
constexpr Enabling kRunning{false, true, false, false, true};
void PrintTo(const Enabling& e, std::ostream* out);

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds and shows the window; the folder is its working directory.
  CVelmoDlg& Open(PortChoices ports = {});

  // A document of the given kind with modules of these ids and lengths.
  std::string WriteDocument(const std::string& name, DocumentKind kind,
                            const std::vector<std::pair<std::uint16_t, std::size_t>>& modules);
  void WriteFile(const std::string& name, const std::string& text) const;

  template <typename T = QWidget>
  T* W(int id) const {
    return qobject_cast<T*>(window->Item(id));
  }
  QString Text(int id) const;  // of a label or the path box
  void Click(int id) { QTest::mouseClick(window->Item(id), Qt::LeftButton); }
  Enabling Controls() const;
  // A notification of the running session, as the link would post it.
  void Post(Note note, std::uint32_t first = 0, std::uint32_t second = 0);

  // The next module list that opens gets `answer`, in the order queued.
  void AnswerModuleList(std::function<void(CModuleListDlg&)> answer);
  int moduleListsAnswered = 0;

  TempDir temp;
  const std::filesystem::path dir = temp.Path();
  RecordingPresenter presenter;
  ModuleListChooser chooser{presenter};
  std::unique_ptr<CVelmoDlg> window;

 private:
  void AnswerOpenModuleList();

  std::filesystem::path previousDir_;
  std::deque<std::function<void(CModuleListDlg&)>> answers_;
  QTimer modalPoll_;
};

}  // namespace velmo::test
