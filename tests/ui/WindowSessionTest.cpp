// The window's session controls against a scanner that never answers the
// handshake: the enabling table, what each notification shows, Browse, the
// main-board notice and closing during a session.
#include <fstream>
#include <sstream>

#include <QCoreApplication>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>

#include <csignal>

#include "ScannerWindowFixture.h"
#include "TerminationWatch.h"
#include "Texts.h"

namespace velmo::test {
namespace {

// Builds a QString from exactly the view's bytes as UTF-8, so a string_view without a terminator
// converts correctly.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The information block after a load stands at its reset byte: version 100 + 0xA5.
constexpr int kResetVersion = 265;

// Adds a scanner that never completes the handshake, a written host document, and synchronous
// handling of posted notifications.
class WindowSessionTest : public ScannerWindowFixture {
 protected:
  // The unit answers every handshake with the wrong word: the session stays in the handshake.
  void OpenHandshaking(Operation operation = Operation::Upgrade) {
    ScannerOptions options = QuickScanner();
    options.faults.handshakeAnswer = "NO";
    StartScanner(options);
    OpenOnScanner(operation);
    // Two modules with ids 1 and 4, of 1000 and 300 bytes, so the Module note with 1 later expects
    // MODULE 4, the second of them.
    document = QString::fromStdString(WriteDocument("DOC.BIN", DocumentKind::Host, {{1, 1000}, {4, 300}}));
    window->SetDocumentText(document);
  }

  // Posts and handles at once, as the window's loop would take it next.
  void PostNow(Note note, std::uint32_t first = 0, std::uint32_t second = 0) {
    Post(note, first, second);
    // sendPostedEvents delivers what is already queued, so the note is handled before the next
    // check without waiting on event-loop timing.
    QCoreApplication::sendPostedEvents();
  }

  QString document;
};

TEST_F(WindowSessionTest, EnablingFollowsStartStopAndEverySessionEnding) {
  OpenHandshaking();
  Click(ids::kStart);
  EXPECT_EQ(Controls(), kRunning);
  EXPECT_EQ(Text(ids::kNoticeField), Q(texts::kNoticeRestartPower));
  // 150 is the call speed factor that OpenOnScanner writes into CONFIG.INI; the slider test shows
  // the period follows that factor.
  EXPECT_EQ(window->TimerPeriod(), 150);
  WAIT_UNTIL(HandshakesReceived() >= 3);  // the word is offered on every tick, without a message
  EXPECT_TRUE(presenter.messages.empty());

  Click(ids::kStop);
  EXPECT_EQ(Controls(), kIdle);
  EXPECT_EQ(Text(ids::kNoticeField), Q(texts::kNoticeIdle));

  struct EndingCase {
    Note note;
    std::uint32_t first;
    std::string shown;  // empty: no box
  };
  // Done's first value is an operation index in list order, so 1 names Upgrade and 0 names
  // Upgrade+Verify; Failed with 7 ends the session with no box at all.
  const EndingCase endings[] = {
      {Note::Done, 1, "Upgradeoperation complete!"},
      {Note::Done, 0, "Upgrade+Verifyoperation complete!"},
      {Note::Failed, 0, "Scanner write error!"},
      {Note::Failed, 1, "Scanner read error!"},
      {Note::Failed, 2, "Scanner data (program) incorrect!"},
      {Note::Failed, 7, ""},
      {Note::Version, 0, texts::OtherVersion(kResetVersion)},
  };
  for (const EndingCase& ending : endings) {
    presenter.messages.clear();
    Click(ids::kStart);
    // ASSERT stops the test if Start fails, since every later case would otherwise run against an
    // idle window.
    ASSERT_EQ(Controls(), kRunning);
    PostNow(Note::Phase, 1);
    PostNow(ending.note, ending.first);
    // The whole list is compared, so a second box fails the case as surely as a missing one.
    EXPECT_EQ(presenter.Texts(), ending.shown.empty() ? QStringList() : QStringList{Q(ending.shown)});
    if (!presenter.messages.empty()) {
      EXPECT_EQ(presenter.messages[0].caption, Q(texts::kAppTitle));
    }
    EXPECT_EQ(Controls(), kIdle) << ending.shown;
    // Every ending, boxed or not, must clear the phase field that the Phase 1 note filled.
    EXPECT_EQ(Text(ids::kPhaseField), "");
  }
}

TEST_F(WindowSessionTest, RefusedPortReturnsEveryControlToIdle) {
  OpenHandshaking();
  // An empty path and a path that does not exist must each be refused with one box starting with
  // the unavailable-port text, leaving the window idle.
  for (const std::string port : {"", "/nonexistent/ttyVELMO"}) {
    presenter.messages.clear();
    window->SetPortText(QString::fromStdString(port));
    Click(ids::kStart);
    EXPECT_EQ(Controls(), kIdle) << port;
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_TRUE(presenter.messages[0].text.startsWith(Q(texts::kComUnavailable)))
        << presenter.messages[0].text.toStdString();
  }
  // After two refusals the scanner's real path still starts, so a refusal leaves nothing behind
  // that blocks the next Start.
  window->SetPortText(QString::fromStdString(server->DevicePath()));
  Click(ids::kStart);
  EXPECT_EQ(Controls(), kRunning);
}

TEST_F(WindowSessionTest, RestartsKeepTheOperationAndTheUpdateModeFixed) {
  OpenHandshaking();
  Click(ids::kQuickUpdate);
  Click(ids::kStart);
  for (const Note restart : {Note::Restart, Note::Erased}) {
    // Neither note may unlock the operation list or the update buttons; the Quick choice must
    // survive both.
    PostNow(restart, 9);
    EXPECT_EQ(Controls(), kRunning) << static_cast<int>(restart);
  }
  EXPECT_TRUE(W<QRadioButton>(ids::kQuickUpdate)->isChecked());
}

TEST_F(WindowSessionTest, NotificationsFillTheirFields) {
  OpenHandshaking();
  Click(ids::kStart);
  // Five arrows prove the handshake ticks are already drawing the status field before the
  // notification cases begin.
  WAIT_UNTIL(Text(ids::kStatusField) == ">>>>>");  // arrows move while the word is offered

  struct Shown {
    Note note;
    std::uint32_t first, second;
    int field;
    std::string text;
  };
  // The rows run in order and each sees the field the one before left; Progress 999 shows 099% and
  // 1000 shows 100%, so the value is cut down, not rounded, and padded to three digits.
  const Shown cases[] = {
      {Note::Module, 1, 0, ids::kModuleField, "MODULE 4"},
      {Note::Progress, 0, 999, ids::kPercentField, "099%"},
      {Note::Progress, 0, 1000, ids::kPercentField, "100%"},
      {Note::Progress, 1, 0, ids::kPercentField, "000%"},
      {Note::Phase, 2, 0, ids::kPhaseField, "Verify"},
      {Note::Phase, 5, 0, ids::kPhaseField, "Verify"},  // unknown codes leave the field
      {Note::Phase, 0, 0, ids::kPhaseField, "Verify"},
      {Note::Phase, 255, 0, ids::kPhaseField, "Erasure"},
      {Note::Phase, 1, 0, ids::kPhaseField, "Upgrade"},
      {Note::Linked, 1, 0, ids::kNoticeField, std::string(texts::kNoticeLinkedErase)},
      {Note::Linked, 0, 0, ids::kNoticeField, std::string(texts::kNoticeLinked)},
      {Note::Restart, 9, 0, ids::kNoticeField, std::string(texts::kNoticeRestartPower)},
      {Note::Erased, 9, 0, ids::kNoticeField, std::string(texts::kNoticeErasing)},
  };
  for (const Shown& shown : cases) {
    PostNow(shown.note, shown.first, shown.second);
    EXPECT_EQ(Text(shown.field), Q(shown.text)) << static_cast<int>(shown.note) << " " << shown.first;
    if (shown.note == Note::Progress) {
      // The bar must agree with the three digits of the percent field, for example 99 for 099%.
      EXPECT_EQ(W<QProgressBar>(ids::kProgressBar)->value(), Text(ids::kPercentField).left(3).toInt());
    }
  }
  // Restart and erase begin the handshake again; Stop blanks the fields.
  EXPECT_TRUE(window->Control().Running());
  EXPECT_TRUE(W(ids::kStop)->isEnabled());
  Click(ids::kStop);
  for (const int field : {ids::kModuleField, ids::kPhaseField, ids::kPercentField}) EXPECT_EQ(Text(field), "");
  EXPECT_EQ(W<QProgressBar>(ids::kProgressBar)->value(), 0);
  EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(WindowSessionTest, MainBoardNoticeStartsAgainWithTheSystemDocument) {
  OpenHandshaking();
  // The system document goes into the working folder under the bare name the notice is expected to
  // put in the path box.
  WriteDocument("RQSYS.BIN", DocumentKind::Application, {{255, 512}});
  Click(ids::kStart);
  const std::uint64_t first = window->Control().CurrentSession();
  PostNow(Note::OldBoard);
  EXPECT_EQ(presenter.Texts(), QStringList{Q(texts::OldBoard(kResetVersion))});
  EXPECT_EQ(Text(ids::kPathBox), "RQSYS.BIN");
  EXPECT_EQ(Controls(), kRunning);
  // A new session number shows that the notice ended the first session and began another on the
  // system document.
  EXPECT_NE(window->Control().CurrentSession(), first);

  // Without the system document the loader says so and no session starts.
  std::filesystem::remove(dir / "RQSYS.BIN");
  presenter.messages.clear();
  PostNow(Note::OldBoard);
  // Two boxes: the main-board notice first, then the loader's failure to open the removed file.
  ASSERT_EQ(presenter.messages.size(), 2u);
  EXPECT_TRUE(presenter.messages[1].text.startsWith("Unable to open the document:"))
      << presenter.messages[1].text.toStdString();
  EXPECT_FALSE(window->Control().Running());
  EXPECT_TRUE(W(ids::kStart)->isEnabled());
}

TEST_F(WindowSessionTest, BrowseStartsAtOnceEvenDuringASession) {
  OpenHandshaking();
  window->SetDocumentText("");
  Click(ids::kBrowse);  // cancelled
  ASSERT_EQ(presenter.fileDialogs.size(), 1u);
  // Title and filters reach ChooseFile joined by the recorder's separator, so this checks both
  // exactly.
  EXPECT_EQ(presenter.fileDialogs[0], "Open ZEF RQ updating program | ZEF RQ updating program(*.BIN);;All FILE(*.*)");
  EXPECT_EQ(Text(ids::kPathBox), "");
  // A cancelled dialog changes neither the path nor the enabling, and starts nothing.
  EXPECT_EQ(Controls(), kIdle);

  presenter.fileAnswer = document;
  Click(ids::kBrowse);
  EXPECT_EQ(Text(ids::kPathBox), document);
  EXPECT_EQ(Controls(), kRunning);
  const std::uint64_t first = window->Control().CurrentSession();
  Click(ids::kBrowse);  // stays enabled: the running session ends, a new one begins
  EXPECT_EQ(Controls(), kRunning);
  EXPECT_NE(window->Control().CurrentSession(), first);
  EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(WindowSessionTest, SliderDuringASessionWaitsForTheNextBegin) {
  OpenHandshaking();
  Click(ids::kStart);
  // The number follows the slider at once, but the running timer keeps its period; the new factor
  // of 300 applies only from the next Start.
  W<QScrollBar>(ids::kCallSpeedSlider)->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(Text(ids::kCallSpeedNumber), "300");
  EXPECT_EQ(window->TimerPeriod(), 150);
  Click(ids::kStop);
  Click(ids::kStart);
  EXPECT_EQ(window->TimerPeriod(), 300);
}

TEST_F(WindowSessionTest, CloseDuringTheHandshakeEndsTheRunAtOnce) {
  OpenHandshaking();
  Click(ids::kStart);
  WAIT_UNTIL(HandshakesReceived() >= 1);
  // The frame slider is moved before closing so the settings written on close must carry 200, its
  // maximum.
  W<QScrollBar>(ids::kFrameSpeedSlider)->triggerAction(QAbstractSlider::SliderToMaximum);
  Click(ids::kCancel);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->Control().Running());
  EXPECT_FALSE(window->TimerActive());
  EXPECT_TRUE(presenter.messages.empty());
  EXPECT_TRUE(presenter.questions.empty());
  std::ifstream in(dir / "CONFIG.INI", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Call speed factor:150\r\nFrame speed factor:200\r\n");
}

TEST_F(WindowSessionTest, ClosingAWritingRunAsksFirstAndNoKeepsItRunning) {
  struct Case {
    const char* name;
    Operation operation;
    bool asks;
  };
  const Case cases[] = {
      {"upgrade", Operation::Upgrade, true},
      {"upgrade and verify", Operation::UpgradeVerify, true},
      {"verify", Operation::Verify, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens a fresh window and scanner; both are released at the end of the loop body.
    OpenHandshaking(c.operation);
    presenter.questions.clear();
    presenter.confirmAnswer = false;
    Click(ids::kStart);
    PostNow(Note::Phase, 1);  // the scanner answered and the transfer is under way
    // Close, Escape and the close box (a close event from the window manager).
    const std::function<void()> closings[] = {[this] { Click(ids::kCancel); },
                                              [this] { QTest::keyClick(window.get(), Qt::Key_Escape); },
                                              [this] { window->close(); }};
    // For Verify the first closing already closes the window, so the loop stops; for writing runs
    // each of the three ways asks once and, answered No, leaves the window open and the session
    // running.
    for (std::size_t i = 0; i < std::size(closings); ++i) {
      closings[i]();
      if (!c.asks) break;
      ASSERT_EQ(presenter.questions.size(), i + 1);
      EXPECT_TRUE(presenter.questions.back().text.contains(Q("the scanner may need this upgrade run again")));
      EXPECT_TRUE(window->isVisible());
      EXPECT_TRUE(window->Control().Running());
    }
    if (c.asks) {
      presenter.confirmAnswer = true;
      Click(ids::kCancel);
      // Three refused closings plus this accepted one make four questions.
      EXPECT_EQ(presenter.questions.size(), 4u);
    } else {
      EXPECT_TRUE(presenter.questions.empty());
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Control().Running());
    // The window goes before its scanner, as TearDown orders them, so the next case can start both
    // again.
    window.reset();
    server->Stop();
  }
}

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

// Reads a file line by line; a missing file gives an empty list, which the size checks then
// report.
std::vector<std::string> RecordLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(WindowSessionTest, ClosingMidWriteAnsweredYesRecordsTheUnitOnce) {
  OpenHandshaking(Operation::Upgrade);
  presenter.confirmAnswer = true;
  Click(ids::kStart);
  PostNow(Note::Phase, 1);
  Click(ids::kCancel);
  EXPECT_FALSE(window->isVisible());
  window.reset();  // the window's end must not add a second record
  const std::vector<std::string> lines = RecordLines(dir / "UPGRADES.JSONL");
  ASSERT_EQ(lines.size(), 1u);
  // Only the ending field is checked, as a substring of the single JSON line.
  EXPECT_NE(lines[0].find("\"ending\":\"stopped\""), std::string::npos) << lines[0];
}

TEST_F(WindowSessionTest, TheCloseQuestionIsWithdrawnWhenTheWriteEnds) {
  OpenHandshaking(Operation::Upgrade);
  Click(ids::kStart);
  PostNow(Note::Phase, 1);
  // The session completes while the operator still reads the question.
  presenter.whileAsking = [this] { PostNow(Note::Done, static_cast<std::uint32_t>(Operation::Upgrade)); };
  Click(ids::kCancel);
  // A withdrawn question makes Confirm return false whatever confirmAnswer holds, yet the window
  // must still close and show the completion.
  EXPECT_TRUE(presenter.withdrawn);
  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(presenter.messages[0].text, Q(texts::OperationComplete(static_cast<unsigned>(Operation::Upgrade))));
  // Answered for the operator: the window closes as asked, with the completion recorded.
  EXPECT_FALSE(window->isVisible());
  window.reset();
  const std::vector<std::string> lines = RecordLines(dir / "UPGRADES.JSONL");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"ending\":\"completed\""), std::string::npos) << lines[0];
}

TEST_F(WindowSessionTest, ATerminationSignalMidWriteRecordsTheUnitAndCloses) {
  OpenHandshaking(Operation::Upgrade);
  // The watch is given Terminate as its action before the session starts, so the signal raised
  // below reaches a running write.
  const TerminationWatch termination([this] { window->Terminate(); });
  Click(ids::kStart);
  PostNow(Note::Phase, 1);
  ASSERT_EQ(::raise(SIGTERM), 0);
  // The check waits rather than looking at once, since the close may come only after the event
  // loop runs past the signal.
  WAIT_UNTIL(!window->isVisible());
  EXPECT_TRUE(presenter.questions.empty());  // nobody is there to answer
  window.reset();
  const std::vector<std::string> lines = RecordLines(dir / "UPGRADES.JSONL");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"ending\":\"stopped\""), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace velmo::test
