// Start, Stop, the enabling of the controls, the handshake timer, the watchdog
// and the arrows.
#include <climits>
#include <fstream>

#include "ControlFixture.h"
#include "Frame.h"
#include "SessionTexts.h"
#include "Texts.h"

namespace velmo::test {
namespace {

using SessionStartStop = ControlFixture;

// With a call speed factor of 250 the timer period comes out as 250, inside the clamp range
// checked further down. The quick baud reaches the port, logged as 115200. The three order checks
// pin the start sequence. The port opens first. The monitor is then halted and started again. The
// old timer is killed before the new one starts, so no earlier timer keeps firing into the new
// session.
TEST_F(SessionStartStop, StartLoadsOpensAndBeginsTheHandshake) {
  speeds.callSpeedFactor = 250;
  StartRequest request = Request(WriteDocument("doc.bin", DocumentKind::Host));
  request.baud = kQuickBaud;
  ASSERT_TRUE(control.OnStart(request));

  EXPECT_TRUE(control.Running());
  EXPECT_FALSE(view.enabled[ViewControl::Start]);
  EXPECT_TRUE(view.enabled[ViewControl::Stop]);
  EXPECT_FALSE(view.enabled[ViewControl::Operation]);
  EXPECT_FALSE(view.enabled[ViewControl::UpdateMode]);
  // The period is the call speed factor as set above.
  EXPECT_EQ(view.timerPeriod, 250);
  EXPECT_EQ(view.notice, texts::kNoticeRestartPower);
  // Five spaces is the blank arrow frame, step 0 of the arrow table.
  EXPECT_EQ(view.arrows.back(), "     ");
  // Exactly one link session has been opened, and it carries the number the control now reports as
  // current.
  EXPECT_EQ(link.sessions, std::vector<std::uint64_t>{control.CurrentSession()});
  // Start ends by handing the focus to the path box.
  EXPECT_EQ(log.back(), "Focus:PathBox");
  EXPECT_LT(At("OpenPort:/dev/ttyFAKE0:115200"), At("HaltMonitor"));
  EXPECT_LT(At("HaltMonitor"), At("StartMonitor:1"));
  EXPECT_LT(At("KillTimer"), At("StartTimer:250"));

  // The machine took over the loaded document.
  EXPECT_EQ(machine.Setup().modules.get(), &loader.Document()->Modules());
  // The setup keeps the document kind and the selection from the request, and the machine stands
  // in protocol state 0 until the handshake is answered.
  EXPECT_EQ(machine.Setup().documentKind, DocumentKind::Host);
  EXPECT_EQ(machine.Setup().selection, (std::vector<std::uint8_t>{0, 1}));
  EXPECT_EQ(machine.ProtocolState(), 0);
}

// The document has two modules of 700 and 300 bytes. After the loader closes, the machine's module
// table and stream must still give the right length and a full read.
TEST_F(SessionStartStop, TheSessionKeepsItsDocumentWhileItHoldsIt) {
  ASSERT_TRUE(control.OnStart(Request(WriteDocument("doc.bin", DocumentKind::Host, {700, 300}))));
  // The front end lets go of the document (a load elsewhere, a cancelled list):
  // the table and the file the session reads stay valid until it lets go too.
  loader.Close();
  ASSERT_NE(machine.Setup().modules, nullptr);
  ASSERT_NE(machine.Setup().document, nullptr);
  EXPECT_EQ(machine.Setup().modules->at(0).length, 700u);
  // A read of module 1's 300 bytes from its offset returns every byte, so the file behind the
  // stream is still open.
  std::vector<std::uint8_t> data(300);
  EXPECT_TRUE(machine.Setup().document->Seek(machine.Setup().modules->at(1).offset));
  EXPECT_EQ(machine.Setup().document->Read(data), data.size());

  // Only Shutdown makes the machine's setup drop both the table and the stream.
  control.Shutdown();
  EXPECT_EQ(machine.Setup().modules, nullptr);
  EXPECT_EQ(machine.Setup().document, nullptr);
}

// The view hears of each exchange's begin and halt, and of the ending before its message.
TEST_F(SessionStartStop, ViewEventsFrameTheExchangeAndTheEndingsMessage) {
  ASSERT_TRUE(control.OnStart(Request(WriteDocument("doc.bin", DocumentKind::Host))));
  EXPECT_LT(At("StartMonitor:1"), At("Began"));
  EXPECT_FALSE(Logged("Halted"));

  // Clearing the records makes every At position below refer only to the ending.
  ClearRecords();
  // One tick offers the handshake and the answer follows. The ten ticks after it are all silent,
  // which trips the watchdog.
  Ticks(1);
  AnswerHandshake();
  Ticks(10);  // the watchdog
  // The ending is logged by its integer value.
  const std::string interrupted = "Ending:" + std::to_string(static_cast<int>(Ending::Interrupted));
  // The full ending order is: timer killed, Halted, the ending, the message box, then Ended.
  EXPECT_LT(At("KillTimer"), At("Halted"));
  EXPECT_LT(At("Halted"), At(interrupted));
  EXPECT_LT(At(interrupted), At("ShowMessage:COM interrupted!"));
  EXPECT_LT(At("ShowMessage:COM interrupted!"), At("Ended"));

  // Stop while idle halts nothing and ends nothing.
  ClearRecords();
  control.OnStop();
  EXPECT_FALSE(Logged("Halted"));
  EXPECT_TRUE(view.endings.empty());
}

// Three refusals are checked: an empty path, a file that does not exist, and a copy of a valid
// document with its first byte overwritten.
TEST_F(SessionStartStop, RefusedDocumentLeavesTheWindowIdle) {
  const std::string valid = WriteDocument("valid.bin", DocumentKind::Host);
  const std::string foreign = (dir / "foreign.bin").string();
  // Apart from that first byte, the copy is identical to a valid document.
  std::filesystem::copy_file(valid, foreign);
  {
    std::fstream file(foreign, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(0);
    file.put('\x7f');  // series number no longer 128
  }
  const std::string missing = (dir / "missing.bin").string();

  struct Case {
    std::string path;
    std::string message;
    bool beep;
    std::string focus;
  };
  // Only the foreign document beeps. An empty path focuses the path box without selecting its
  // text, while the other two select all of it.
  const Case cases[] = {
      {"", std::string(texts::kInputDocument), false, "Focus:PathBox"},
      {missing, texts::UnableToOpen(missing, "No such file or directory"), false, "Focus:PathBox:all"},
      {foreign, texts::ForeignDocument(foreign), true, "Focus:PathBox:all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Records are cleared for each case, so the log checks see only that case.
    ClearRecords();
    EXPECT_FALSE(control.OnStart(Request(c.path)));
    EXPECT_EQ(view.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(Logged("Beep"), c.beep);
    if (c.beep) {
      EXPECT_LT(At("Beep"), At("ShowMessage:" + c.message));
    }
    // Ended is always the last entry, and the focus call comes directly before it.
    EXPECT_EQ(log.back(), "Ended");
    EXPECT_EQ(log[log.size() - 2], c.focus);
    EXPECT_EQ(view.endings, std::vector<Ending>{Ending::DocumentRefused});
    EXPECT_TRUE(link.sessions.empty());
    // No port is opened, at least not at the 19200 baud that Request leaves in place.
    EXPECT_FALSE(Logged("OpenPort:/dev/ttyFAKE0:19200"));
    ExpectIdleControls();
  }
}

// Three port refusals are checked. With no port chosen, open is never tried, even though it would
// succeed. A failed open with no reason gives the plain message. A failed open with a reason adds
// that reason on a second line.
TEST_F(SessionStartStop, RefusedPortReturnsEveryControlToIdle) {
  const std::string document = WriteDocument("doc.bin", DocumentKind::Host);
  struct Case {
    std::string port;
    OpenResult open;
    std::string message;
  };
  const Case cases[] = {
      {"", {true, {}}, std::string(texts::kComUnavailable) + "\n" + std::string(texts::kNoPortChosen)},
      {"/dev/ttyGONE", {false, {}}, std::string(texts::kComUnavailable)},
      {"/dev/ttyGONE",
       {false, "No such file or directory"},
       "This COM is unavailable, change another COM!\nNo such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ClearRecords();
    link.openResult = c.open;
    StartRequest request = Request(document);
    request.portPath = c.port;
    EXPECT_FALSE(control.OnStart(request));
    EXPECT_EQ(view.messages, std::vector<std::string>{c.message});
    // OpenPort is logged only when a port path is given, so an empty path is refused before any
    // open.
    EXPECT_EQ(Logged("OpenPort:" + c.port + ":19200"), !c.port.empty());
    EXPECT_EQ(view.endings, std::vector<Ending>{Ending::PortUnavailable});
    // The operator may change the operation or the speed before trying another port.
    ExpectIdleControls();
    EXPECT_TRUE(link.sessions.empty());
  }

  // Another port on the next Start.
  link.openResult = {true, {}};
  EXPECT_TRUE(control.OnStart(Request(document)));
  EXPECT_TRUE(control.Running());
}

// Both restart notes, Restart and Erased, are posted with 9 after the handshake is answered. The
// session keeps running, and the control states set at Start do not change. OnStop ends each round
// so the next StartSession begins idle.
TEST_F(SessionStartStop, OperationAndUpdateModeStayFixedForTheWholeStartRestartsIncluded) {
  for (const Note restart : {Note::Restart, Note::Erased}) {
    SCOPED_TRACE(static_cast<int>(restart));
    StartSession();
    AnswerHandshake();
    Post(restart, 9);
    ASSERT_TRUE(control.Running());
    EXPECT_FALSE(view.enabled[ViewControl::Start]);
    EXPECT_TRUE(view.enabled[ViewControl::Stop]);
    EXPECT_FALSE(view.enabled[ViewControl::Operation]);
    EXPECT_FALSE(view.enabled[ViewControl::UpdateMode]);
    control.OnStop();
  }
}

// Closing asks for confirmation only for a writing operation whose handshake was answered, and it
// keeps asking during an erase restart. It does not ask when idle, during the handshake, for
// verify alone, or once Done has been posted.
TEST_F(SessionStartStop, ClosingAsksOnlyDuringAWritingRunTheScannerAnswered) {
  enum class Reach { Stopped, HandshakeOnly, Answered, EraseRestart, Completed };
  struct Case {
    const char* name;
    Operation operation;
    Reach reach;
    bool asks;
  };
  const Case cases[] = {
      {"idle", Operation::Upgrade, Reach::Stopped, false},
      {"handshake only", Operation::Upgrade, Reach::HandshakeOnly, false},
      {"verify", Operation::Verify, Reach::Answered, false},
      {"upgrade", Operation::Upgrade, Reach::Answered, true},
      {"upgrade and verify", Operation::UpgradeVerify, Reach::Answered, true},
      {"erase restart", Operation::Upgrade, Reach::EraseRestart, true},
      {"completed", Operation::Upgrade, Reach::Completed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartSession(c.operation);
    switch (c.reach) {
      case Reach::Stopped: control.OnStop(); break;
      // Three unanswered ticks leave the session still in the handshake.
      case Reach::HandshakeOnly: Ticks(3); break;
      case Reach::Answered: AnswerHandshake(); break;
      case Reach::EraseRestart:
        AnswerHandshake();
        Post(Note::Erased, 9);
        Ticks(3);  // the handshake word again while the scanner restarts
        break;
      case Reach::Completed:
        AnswerHandshake();
        Post(Note::Done, 1);
        break;
    }
    EXPECT_EQ(control.CloseNeedsConfirmation(), c.asks);
    // Stopping after each case returns the control to idle before the next case starts.
    control.OnStop();
  }
}

// Module, phase and progress notes plus two ticks fill the fields and the arrows. Stop must then
// blank all of them and report the Stopped ending without any message box.
TEST_F(SessionStartStop, StopReturnsEveryControlToIdleAndBlanksTheFields) {
  StartSession();
  AnswerHandshake();
  Post(Note::Module, 0);
  Post(Note::Phase, 1);
  Post(Note::Progress, 0, 500);
  Ticks(2);
  ASSERT_EQ(view.moduleName, "Module 0");

  control.OnStop();
  ExpectIdleControls();
  EXPECT_EQ(view.notice, texts::kNoticeIdle);
  EXPECT_EQ(view.moduleName, "");
  EXPECT_EQ(view.phase, "");
  EXPECT_EQ(view.percent, "");
  EXPECT_EQ(view.progress, 0);
  EXPECT_EQ(view.arrows.back(), "     ");
  EXPECT_TRUE(Logged("Focus:Start"));
  // The monitor is halted before Start is enabled again.
  EXPECT_LT(At("HaltMonitor"), At("Enable:Start:1"));
  EXPECT_EQ(view.endings, std::vector<Ending>{Ending::Stopped});
  EXPECT_TRUE(view.messages.empty());
}

// The period is the factor clamped to the range 150 to 300. For example, 180 stays 180, 500
// becomes 300, 15 and -5 become 150, and the extremes of int land on the nearer bound.
TEST_F(SessionStartStop, TimerPeriodIsTheCallSpeedFactorWithinTheSliderRange) {
  struct Case {
    int factor;
    int period;
  };
  // Too short trips the watchdog on a sound link; too long leaves the scanner waiting for the handshake.
  const Case cases[] = {{180, 180}, {150, 150}, {300, 300},     {500, 300},
                        {15, 150},  {-5, 150},  {INT_MIN, 150}, {INT_MAX, 300}};
  const std::string document = WriteDocument("doc.bin", DocumentKind::Host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    speeds.callSpeedFactor = c.factor;
    // Each case calls Start again with the new factor, and the period checked is the last one
    // given to StartTimer.
    ASSERT_TRUE(control.OnStart(Request(document)));
    EXPECT_EQ(view.timerPeriod, c.period);
  }
}

// Forty unanswered ticks send forty frames, and every one is the handshake word. The session stays
// running with no message. Once the handshake is answered, three more ticks send nothing, so the
// count stays at 40.
TEST_F(SessionStartStop, HandshakeWordIsOfferedOnEveryTickWithoutLimit) {
  StartSession();
  Ticks(40);
  ASSERT_EQ(link.sent.size(), 40u);
  for (const Frame& frame : link.sent) EXPECT_EQ(frame, frames::Handshake());
  EXPECT_TRUE(control.Running());
  EXPECT_TRUE(view.messages.empty());

  AnswerHandshake();
  Ticks(3);
  EXPECT_EQ(link.sent.size(), 40u);
}

// Nine silent ticks after the answer are tolerated. The tenth ends the session as Interrupted,
// shows one box and returns the controls to idle.
TEST_F(SessionStartStop, WatchdogEndsTheExchangeOnTheTenthSilentTick) {
  StartSession();
  AnswerHandshake();
  Ticks(9);
  EXPECT_TRUE(control.Running());
  EXPECT_TRUE(view.messages.empty());

  Ticks(1);
  EXPECT_EQ(view.messages, std::vector<std::string>{"COM interrupted!"});
  EXPECT_EQ(view.endings, std::vector<Ending>{Ending::Interrupted});
  // Halted before the box, so no second box can stack up; reset after it.
  EXPECT_LT(At("HaltMonitor"), At("ShowMessage:COM interrupted!"));
  EXPECT_LT(At("KillTimer"), At("ShowMessage:COM interrupted!"));
  EXPECT_LT(At("ShowMessage:COM interrupted!"), At("Enable:Start:1"));
  ExpectIdleControls();
}

// ResetTicks after nine ticks starts the count over. Nine more ticks are survived, and only the
// tenth of the new count stops the session.
TEST_F(SessionStartStop, CompleteReplyStartsTheWatchdogCountAgain) {
  StartSession();
  AnswerHandshake();
  Ticks(9);
  link.ResetTicks();  // the monitor read a complete reply
  Ticks(9);
  EXPECT_TRUE(control.Running());
  Ticks(1);
  EXPECT_FALSE(control.Running());
}

// Steps 0 to 5 build arrows pointing right and steps 6 to 11 build arrows pointing left. The
// handshake uses only the first six steps.
const char* const kArrowFrames[] = {"     ", ">     ", ">>   ", ">>>  ", ">>>> ", ">>>>>",
                                    "     ", "    <",  "   <<", "  <<<", " <<<<", "<<<<<"};

// Turns a list of step indices into the arrow strings the view is expected to have shown.
std::vector<std::string> Frames(std::initializer_list<int> steps) {
  std::vector<std::string> frames;
  for (int step : steps) frames.emplace_back(kArrowFrames[step]);
  return frames;
}

// Eight handshake ticks run through steps 0 to 5, then wrap to 0 and 1.
TEST_F(SessionStartStop, ArrowsCycleRightOnlyDuringTheHandshake) {
  StartSession();
  Ticks(8);
  EXPECT_EQ(view.arrows, Frames({0, 1, 2, 3, 4, 5, 0, 1}));
}

// Three handshake ticks show steps 0 to 2, and the answer itself shows nothing. The next 13 ticks
// go on from step 3 through the full twelve-step cycle: steps 3 to 11, then 0 to 3. That makes 16
// frames for 16 ticks.
TEST_F(SessionStartStop, ArrowsTakeTheLongCycleFromWhereTheShortOneStood) {
  StartSession();
  Ticks(3);
  AnswerHandshake();
  Ticks(9);
  link.ResetTicks();  // a complete reply keeps the watchdog quiet
  Ticks(4);
  EXPECT_EQ(view.arrows, Frames({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3}));
}

}  // namespace
}  // namespace velmo::test
