// What each notification of the exchange does to the window and the session.

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>

#include "ControlFixture.h"
#include "WorkingDirectory.h"
#include "SessionTexts.h"
#include "SystemErrorText.h"
#include "Texts.h"

namespace velmo::test {
namespace {

using SessionNotifications = ControlFixture;

// The module index appears in the shown name, here "Module 1".
TEST_F(SessionNotifications, ModuleAndProgressShowTheCurrentModule) {
  StartSession();
  Post(Note::Module, 1);
  EXPECT_EQ(view.moduleName, "Module 1");

  struct Case {
    std::uint32_t done;
    std::string text;
    int bar;
  };
  // Module 0 has 1000 bytes: the quotient is cut.
  const Case cases[] = {{0, "000%", 0}, {7, "000%", 0}, {999, "099%", 99}, {1000, "100%", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.done);
    Post(Note::Progress, 0, c.done);
    EXPECT_EQ(view.percent, c.text);
    EXPECT_EQ(view.progress, c.bar);
    EXPECT_EQ(log.back(), "OnModuleProgress:0:" + std::to_string(c.done) + "/1000");
  }

  // An index outside the table changes nothing.
  ClearRecords();
  // Index 9 lies beyond the fixture's table, so neither the name nor the bar nor the view's
  // progress hook is called.
  Post(Note::Module, 9);
  Post(Note::Progress, 9, 10);
  EXPECT_TRUE(log.empty());
}

TEST(PercentDone, IsCutWideAndBounded) {
  struct Case {
    std::uint32_t done, length;
    unsigned percent;
  };
  // 50,000,000 × 100 = 5,000,000,000, which is more than 4,294,967,295, so the product needs a
  // type wider than 32 bits; 1/3 gives 33.
  const Case cases[] = {
      {0, 0, 100},                    // an empty module counts as done
      {50'000'000, 100'000'000, 50},  // done × 100 exceeds 32 bits
      {0xFFFFFFFF, 0xFFFFFFFF, 100},
      {1, 3, 33},
      {2000, 1000, 100},  // never beyond a full bar
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SessionControl::PercentDone(c.done, c.length), c.percent) << c.done << "/" << c.length;
  }
}

TEST_F(SessionNotifications, PhaseNamesAndUnknownCodes) {
  StartSession();
  struct Case {
    std::uint32_t code;
    std::string shown;  // after the notification
  };
  // An unknown code (0, 5, 256) leaves the phase text as the previous case left it, which is why
  // each repeats its predecessor's text.
  const Case cases[] = {{1, "Upgrade"}, {0, "Upgrade"}, {2, "Verify"},    {3, "Backup"},
                        {4, "Restore"}, {5, "Restore"}, {255, "Erasure"}, {256, "Erasure"}};
  for (const Case& c : cases) {
    Post(Note::Phase, c.code);
    EXPECT_EQ(view.phase, c.shown) << c.code;
  }
}

TEST_F(SessionNotifications, LinkedNotice) {
  StartSession();
  const std::pair<std::uint32_t, std::string_view> cases[] = {
      {1, texts::kNoticeLinkedErase}, {0, texts::kNoticeLinked}, {7, texts::kNoticeLinked}};
  for (const auto& [code, notice] : cases) {
    Post(Note::Linked, code);
    EXPECT_EQ(view.notice, notice) << code;
  }
}

TEST_F(SessionNotifications, DoneStopsThenNamesTheOperation) {
  // The operation name is joined to "operation complete!" with no space; code 0 is Upgrade+Verify.
  const std::pair<std::uint32_t, std::string> cases[] = {
      {0, "Upgrade+Verifyoperation complete!"}, {1, "Upgradeoperation complete!"}, {2, "Verifyoperation complete!"}};
  for (const auto& [operation, text] : cases) {
    SCOPED_TRACE(text);
    StartSession();
    AnswerHandshake();
    Post(Note::Done, operation);
    EXPECT_EQ(view.messages, std::vector<std::string>{text});
    // For Done, Start is enabled again before the message is shown, the reverse of the Failed
    // order checked below.
    EXPECT_LT(At("Enable:Start:1"), At("ShowMessage:" + text));
    EXPECT_EQ(view.endings, std::vector<Ending>{Ending::Completed});
    ExpectIdleControls();
  }
}

TEST_F(SessionNotifications, FailedHaltsShowsTheKindThenResets) {
  struct Case {
    std::uint32_t kind;
    std::vector<std::string> messages;
    Ending ending;
  };
  // Kind 3 shows no message but still ends as a write error.
  const Case cases[] = {
      {0, {"Scanner write error!"}, Ending::WriteError},
      {1, {"Scanner read error!"}, Ending::ReadError},
      {2, {"Scanner data (program) incorrect!"}, Ending::DataIncorrect},
      {3, {}, Ending::WriteError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    StartSession();
    AnswerHandshake();
    Post(Note::Failed, c.kind);
    EXPECT_EQ(view.messages, c.messages);
    EXPECT_EQ(view.endings, std::vector<Ending>{c.ending});
    if (!c.messages.empty()) {
      // On failure the timer stops first, then the message is shown, and only then is Start
      // enabled again.
      EXPECT_LT(At("KillTimer"), At("ShowMessage:" + c.messages[0]));
      EXPECT_LT(At("ShowMessage:" + c.messages[0]), At("Enable:Start:1"));
    }
    ExpectIdleControls();
  }
}

TEST_F(SessionNotifications, WriteAndDataErrorsSayWhenTheDocumentChangedDuringTheTransfer) {
  struct Case {
    std::uint32_t kind;
    bool rewrite;  // the document is overwritten in place after the Start
    bool named;    // the added line follows the message
  };
  // Only write (0) and data (2) errors name a changed document, and only when it was rewritten; a
  // read error (1) never does.
  const Case cases[] = {
      {0, true, true}, {2, true, true}, {1, true, false}, {0, false, false}, {2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " rewrite " << c.rewrite);
    const std::string path = WriteDocument("doc.bin", DocumentKind::Host);
    ASSERT_TRUE(control.OnStart(Request(path)));
    ClearRecords();
    AnswerHandshake();
    if (c.rewrite) {
      // Overwrites bytes in place from offset 600, so the file keeps its size.
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(600);
      file << "overwritten while it was sent";
      file.close();
      // The same size; only the modification time tells, and a coarse clock may not have moved yet.
      std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(5));
    }
    Post(Note::Failed, c.kind);
    ASSERT_EQ(view.messages.size(), 1u);
    // This line follows the error text, so starts_with still checks the plain message.
    const std::string changed = "\nThe upgrade document " + path + " changed during the transfer";
    EXPECT_EQ(view.messages[0].find(changed) != std::string::npos, c.named) << view.messages[0];
    EXPECT_TRUE(view.messages[0].starts_with(c.kind == 0   ? "Scanner write error!"
                                             : c.kind == 1 ? "Scanner read error!"
                                                           : "Scanner data (program) incorrect!"));
  }
}

TEST_F(SessionNotifications, VersionNoticeFromTheInformationBlock) {
  struct Case {
    const char* name;
    void (*prepare)(ScannerInfoBlock&);
    std::string text;
  };
  // Byte 315 of the block is index 59 of the Host half. The shown number is 100 plus that byte: 25
  // gives <125> and 0 gives <100>.
  const Case cases[] = {
      {"series 25", [](ScannerInfoBlock& block) { block.Half(Sector::Host)[315 - 256] = 25; },
       "This is not <128> serial RQ scanner!This is <125>version ZEF auto scanner.！"},
      {"series 0", [](ScannerInfoBlock& block) { block.Half(Sector::Host)[315 - 256] = 0; },
       "This is not <128> serial RQ scanner!This is <100>version ZEF auto scanner.！"},
      {"blank identity",
       [](ScannerInfoBlock& block) {
         // Zeroing these application bytes and setting the first two host bytes to 0xFF yields the
         // damage message instead of a version notice.
         for (std::size_t i = 40; i <= 47; ++i) block.Half(Sector::Application)[i] = 0;
         block.Half(Sector::Host)[0] = block.Half(Sector::Host)[1] = 0xFF;
       },
       "Illegal operation made program damage. Turn back the machine to ZEF Company。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartSession();
    AnswerHandshake();
    // The block is changed after the handshake and before Version is posted, so the control reads
    // it when the notification arrives.
    c.prepare(machine.InfoBlock());
    Post(Note::Version);
    EXPECT_EQ(view.messages, std::vector<std::string>{c.text});
    EXPECT_LT(At("Enable:Start:1"), At("ShowMessage:" + c.text));
    EXPECT_EQ(view.endings, std::vector<Ending>{Ending::ScannerRefused});
    ExpectIdleControls();
  }
}

// Reading a unit alone needs no document, shows no box and ends as completed
// once the view has the block, whatever the unit turned out to be.
TEST_F(SessionNotifications, IdentifiedHandsTheBlockToTheViewAndCompletes) {
  // An empty path: identifying a unit needs no document.
  ASSERT_TRUE(control.OnIdentify(Request("")));
  ClearRecords();
  AnswerHandshake();
  // The view logs the block's SeriesByte, so 27 appears as "Identified:27".
  machine.InfoBlock().Half(Sector::Host)[315 - 256] = 27;
  Post(Note::Identified);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_LT(At("Enable:Start:1"), At("Identified:27"));
  EXPECT_LT(At("Identified:27"), At("Ended"));
  EXPECT_EQ(view.endings, std::vector<Ending>{Ending::Completed});
  ExpectIdleControls();
  // A completed identification leaves nothing that needs confirming when the window closes.
  EXPECT_FALSE(control.CloseNeedsConfirmation());
}

TEST_F(SessionNotifications, ErasedAndRestartBeginANewExchange) {
  struct Case {
    Note note;
    std::string_view notice;
  };
  const Case cases[] = {{Note::Erased, texts::kNoticeErasing}, {Note::Restart, texts::kNoticeRestartPower}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    StartSession();
    AnswerHandshake();
    const std::uint64_t before = control.CurrentSession();
    // Both notes open a new session on the link while the control keeps running and the window
    // stays busy.
    Post(c.note, 9);

    EXPECT_TRUE(control.Running());
    EXPECT_NE(control.CurrentSession(), before);
    EXPECT_EQ(link.sessions.back(), control.CurrentSession());
    // The new exchange starts from protocol state 0.
    EXPECT_EQ(machine.ProtocolState(), 0);
    EXPECT_EQ(machine.Phase(), RunPhase::First);  // the machine enters the run after an erase itself
    EXPECT_EQ(view.notice, c.notice);
    EXPECT_FALSE(view.enabled[ViewControl::Start]);
    EXPECT_TRUE(view.enabled[ViewControl::Stop]);
    EXPECT_GT(view.timerPeriod, 0);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(view.endings.empty());
  }
}

// Which notices a view may skip is said at their source, not read off their texts.
TEST_F(SessionNotifications, NoticesSayWhetherTheyPromptOrRepeat) {
  // The log is cleared before the Start, so its notices are counted too.
  log.clear();
  view.noticeKinds.clear();
  ASSERT_TRUE(control.OnStart(Request(WriteDocument("doc.bin", DocumentKind::Host))));
  Post(Note::Restart, 9);  // the switch command: the Start's notice again
  Post(Note::Erased, 9);
  Post(Note::Restart, 9);  // after the erase: the power notice is news again
  control.OnStop();
  std::vector<std::pair<std::string, NoticeKind>> said;
  // noticeKinds grows once for each SetNotice, so the k-th SetNotice entry pairs with
  // noticeKinds[k].
  for (std::size_t i = 0, k = 0; i < log.size(); ++i) {
    // substr(10) drops the ten characters of "SetNotice:".
    if (log[i].starts_with("SetNotice:")) said.emplace_back(log[i].substr(10), view.noticeKinds.at(k++));
  }
  const std::string power(texts::kNoticeRestartPower), erasing(texts::kNoticeErasing), idle(texts::kNoticeIdle);
  // Each event's notice is followed by the idle prompt. The Restart after the Start repeats the
  // power notice (Repeat); after an erase, the same notice is News again.
  const std::vector<std::pair<std::string, NoticeKind>> expected = {
      {power, NoticeKind::News},   {idle, NoticeKind::Prompt}, {power, NoticeKind::Repeat}, {idle, NoticeKind::Prompt},
      {erasing, NoticeKind::News}, {idle, NoticeKind::Prompt}, {power, NoticeKind::News},   {idle, NoticeKind::Prompt},
  };
  EXPECT_EQ(said, expected);
}

TEST_F(SessionNotifications, NotificationsOfAHaltedSessionAreIgnored) {
  // A repeated Control answer posts Restart (or Erased) twice: only the first
  // restarts, the second belongs to the session it ended.
  for (Note note : {Note::Restart, Note::Erased}) {
    StartSession();
    AnswerHandshake();
    const std::uint64_t first = control.CurrentSession();
    // Called directly with the first session's id, so a repeated answer can be imitated exactly.
    control.OnNotification({first, {note, 9, 0}});
    const std::uint64_t second = control.CurrentSession();
    ClearRecords();
    // The id now belongs to a halted session, so the second copy logs nothing and starts no new
    // session.
    control.OnNotification({first, {note, 9, 0}});
    EXPECT_EQ(control.CurrentSession(), second);
    EXPECT_TRUE(log.empty());
  }

  // After Stop, nothing late acts: no restart, no moving bar, no message.
  StartSession();
  const std::uint64_t stopped = control.CurrentSession();
  control.OnStop();
  ClearRecords();
  for (Note note :
       {Note::Erased, Note::Restart, Note::Progress, Note::Done, Note::Failed, Note::Select, Note::LinkLost}) {
    // Each late note carries the stopped session's id, and none of them may touch the view or
    // restart the link.
    control.OnNotification({stopped, {note, 0, 0}});
  }
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(control.Running());
}

TEST_F(SessionNotifications, FreeSelectionForVerifyOrAHostDocument) {
  struct Case {
    Operation operation;
    DocumentKind kind;
    bool free;
  };
  // The list is free for Verify or a Host document; writing an Application document gets a fixed
  // list.
  const Case cases[] = {
      {Operation::Upgrade, DocumentKind::Application, false},
      {Operation::UpgradeVerify, DocumentKind::Application, false},
      {Operation::Verify, DocumentKind::Application, true},
      {Operation::Upgrade, DocumentKind::Host, true},
  };
  for (const Case& c : cases) {
    // Folds operation and kind into one number for the trace.
    SCOPED_TRACE(static_cast<int>(c.operation) * 1000 + static_cast<int>(c.kind));
    StartSession(c.operation, c.kind);
    view.requests.clear();
    Post(Note::Select, 2);
    ASSERT_EQ(view.requests.size(), 1u);
    const ModuleListRequest& request = view.requests[0];
    EXPECT_EQ(request.freeSelection, c.free);
    // The request points at the loader's own module table; the check compares addresses.
    EXPECT_EQ(request.modules, &loader.Document()->Modules());
    EXPECT_EQ(request.date, "2024-05-01");
    EXPECT_EQ(request.version, "V3.10");
    // The fixture document has two modules, and both start checked.
    EXPECT_EQ(request.checked, (std::vector<bool>{true, true}));
    // After the view answers, the machine's selection reply is Done.
    EXPECT_EQ(machine.SelectionState(), SelectionReply::Done);
    EXPECT_TRUE(control.Running());
  }
}

TEST_F(SessionNotifications, ModuleListOkStoresTheChoiceInLoaderAndSession) {
  // A Host document with three modules, so the list is free.
  ASSERT_TRUE(control.OnStart(Request(WriteDocument("doc.bin", DocumentKind::Host, {10, 20, 30}))));
  std::optional<SelectionReply> askedWhileWaiting;
  view.choose = [&](const ModuleListRequest&, std::vector<std::uint8_t>& chosen) {
    // Records the machine's state while the list is open: it is still Idle, waiting for the
    // answer.
    askedWhileWaiting = machine.SelectionState();
    chosen = {2, 0, 9};  // out of order, and one index the table lacks
    return true;
  };
  Post(Note::Select, 2);
  EXPECT_EQ(askedWhileWaiting, SelectionReply::Idle);
  // {2, 0, 9} is stored as {0, 2}: sorted, with 9 dropped because the table has three modules.
  EXPECT_EQ(loader.Selection(), (std::vector<std::uint8_t>{0, 2}));
  EXPECT_EQ(machine.Setup().selection, (std::vector<std::uint8_t>{0, 2}));
  EXPECT_EQ(machine.SelectionState(), SelectionReply::Done);
  EXPECT_TRUE(control.Running());

  // The next Start with the same document shows that choice.
  ASSERT_TRUE(control.OnStart(Request((dir / "doc.bin").string(), Operation::Verify)));
  view.choose = nullptr;
  Post(Note::Select, 2);
  EXPECT_EQ(view.requests.back().checked, (std::vector<bool>{true, false, true}));
}

TEST(DefaultChoice, FixedListsCheckEverythingFreeOnesThePreviousChoice) {
  struct Case {
    bool freeSelection;
    std::vector<std::uint8_t> previous;
    std::vector<bool> checked;
  };
  const Case cases[] = {
      {false, {1}, {true, true, true}},      // a previous choice never narrows a fixed list
      {true, {}, {true, true, true}},        // nothing chosen before: every module
      {true, {2, 0}, {true, false, true}},   // the previous choice
      {true, {1, 7}, {false, true, false}},  // indices beyond the table are ignored
  };
  // Three modules in every case.
  for (const Case& c : cases) EXPECT_EQ(SessionControl::DefaultChoice(3, c.freeSelection, c.previous), c.checked);
}

TEST_F(SessionNotifications, ModuleListCancelStopsBeforeReleasingTheTable) {
  StartSession();
  const std::vector<std::uint8_t> before = loader.Selection();
  bool documentOpenAtHalt = false;
  // Records whether the document is still loaded when the link halts. It must be, and it is
  // released only afterwards.
  link.onHalt = [&] { documentOpenAtHalt = loader.Document() != nullptr; };
  view.choose = [](const ModuleListRequest&, std::vector<std::uint8_t>& chosen) {
    chosen = {1};
    return false;
  };
  Post(Note::Select, 2);
  EXPECT_TRUE(documentOpenAtHalt);
  EXPECT_EQ(loader.Document(), nullptr);
  // The cancelled choice {1} is not kept; the loader's earlier selection stays.
  EXPECT_EQ(loader.Selection(), before);
  // Even a cancel answers the machine, whose selection reply ends as Done.
  EXPECT_EQ(machine.SelectionState(), SelectionReply::Done);
  EXPECT_EQ(view.endings, std::vector<Ending>{Ending::Cancelled});
  EXPECT_TRUE(view.messages.empty());
  ExpectIdleControls();
}

TEST_F(SessionNotifications, WatchdogBehindTheModuleListThenOk) {
  StartSession();
  AnswerHandshake();
  view.choose = [&](const ModuleListRequest&, std::vector<std::uint8_t>& chosen) {
    // The watchdog fires while the list is still open. The choice {1} is still stored afterwards,
    // but the session has ended as interrupted.
    Ticks(10);  // the front end keeps ticking behind the modal list
    chosen = {1};
    return true;
  };
  Post(Note::Select, 2);
  EXPECT_EQ(view.messages, std::vector<std::string>{"COM interrupted!"});
  EXPECT_EQ(view.endings, std::vector<Ending>{Ending::Interrupted});
  EXPECT_EQ(loader.Selection(), std::vector<std::uint8_t>{1});
  EXPECT_FALSE(control.Running());
}

TEST_F(SessionNotifications, BrowseDuringASessionHaltsItBeforeTheLoad) {
  StartSession();
  const UpgradeDocument* first = loader.Document();
  std::vector<bool> firstOpenAtHalt;
  // Logs, at each halt, whether the first document is still the loaded one.
  link.onHalt = [&] { firstOpenAtHalt.push_back(loader.Document() == first); };
  const std::string second = WriteDocument("second.bin", DocumentKind::Application, {64});

  // A Start during a running session stops it (Stopped), then loads and starts with the new
  // document.
  ASSERT_TRUE(control.OnStart(Request(second)));
  ASSERT_FALSE(firstOpenAtHalt.empty());
  EXPECT_TRUE(firstOpenAtHalt.front());
  EXPECT_EQ(view.endings, std::vector<Ending>{Ending::Stopped});
  EXPECT_TRUE(control.Running());
  EXPECT_EQ(loader.Document()->Path(), second);
  // The machine's setup points at the new document's module table, not at a copy.
  EXPECT_EQ(machine.Setup().modules.get(), &loader.Document()->Modules());
  EXPECT_EQ(machine.Setup().documentKind, DocumentKind::Application);
  EXPECT_FALSE(view.enabled[ViewControl::Start]);
}

TEST_F(SessionNotifications, BrowseToARefusedDocumentDuringASessionEndsIt) {
  StartSession();
  // The running session is stopped first, and then the missing file ends the new Start, so two
  // endings are recorded.
  EXPECT_FALSE(control.OnStart(Request((dir / "missing.bin").string())));
  EXPECT_EQ(view.endings, (std::vector<Ending>{Ending::Stopped, Ending::DocumentRefused}));
  ExpectIdleControls();
}

TEST_F(SessionNotifications, OldBoardStopsThenStartsWithTheSystemDocument) {
  StartSession();
  // The system document is looked for by a relative name, so the working directory is moved to
  // where it was written.
  WriteDocument("RQSYS.BIN", DocumentKind::Application, {128});
  WorkingDirectory inDocumentFolder(dir);
  AnswerHandshake();
  // Series 8 gives OldBoard(108), again 100 plus the series byte.
  machine.InfoBlock().Half(Sector::Host)[315 - 256] = 8;
  const std::uint64_t before = control.CurrentSession();
  Post(Note::OldBoard);

  const std::string notice = texts::OldBoard(108);
  EXPECT_EQ(view.messages, std::vector<std::string>{notice});
  EXPECT_EQ(view.documentPath, "RQSYS.BIN");
  EXPECT_LT(At("Enable:Start:1"), At("ShowMessage:" + notice));
  EXPECT_LT(At("ShowMessage:" + notice), At("SetDocumentPath:RQSYS.BIN"));
  // The message is shown, then the path is set, and only then is the port opened again for the new
  // session.
  EXPECT_LT(At("SetDocumentPath:RQSYS.BIN"), At("OpenPort:/dev/ttyFAKE0:19200"));
  EXPECT_TRUE(control.Running());
  EXPECT_NE(control.CurrentSession(), before);
  // The relative name is what the loader remembers.
  EXPECT_EQ(loader.RememberedPath(), "RQSYS.BIN");
  EXPECT_TRUE(view.endings.empty());
}

TEST_F(SessionNotifications, LinkLostEndsWithAMessageThatNamesThePort) {
  // Error 0 means the port disconnected; any other error number is shown through SystemErrorText.
  const std::pair<std::uint32_t, std::string> cases[] = {
      {0, "COM interrupted!\nThe serial port was disconnected (unplugged cable or adapter)."},
      {EIO, "COM interrupted!\nThe serial port failed: " + SystemErrorText(EIO) + "."},
  };
  for (const auto& [error, text] : cases) {
    SCOPED_TRACE(error);
    StartSession();
    AnswerHandshake();
    Post(Note::LinkLost, error);
    EXPECT_EQ(view.messages, std::vector<std::string>{text});
    EXPECT_LT(At("KillTimer"), At("ShowMessage:" + text));
    EXPECT_EQ(view.endings, std::vector<Ending>{Ending::Interrupted});
    ExpectIdleControls();
  }
}

TEST_F(SessionNotifications, PortErrorsAreShownOnceAndTheExchangeGoesOn) {
  StartSession();
  Post(Note::WriteError);
  Post(Note::WriteError);
  Post(Note::ReadError);
  Post(Note::ReadError);
  // A repeated port error is shown once; neither kind ends the session.
  EXPECT_EQ(view.messages, (std::vector<std::string>{"COM write error!", "COM read error!"}));
  EXPECT_TRUE(control.Running());
  EXPECT_TRUE(view.endings.empty());

  // A new exchange resets this, so the same write error is shown again.
  Post(Note::Restart, 9);
  Post(Note::WriteError);
  EXPECT_EQ(view.messages.back(), "COM write error!");
  EXPECT_EQ(view.messages.size(), 3u);
}

TEST_F(SessionNotifications, UnreadableDocumentEndsWithItsPath) {
  StartSession();
  const std::string path = loader.Document()->Path();
  Post(Note::DocumentUnreadable);
  const std::string text =
      "The upgrade document " + path + " could not be read: it changed or was damaged after it was loaded.";
  EXPECT_EQ(view.messages, std::vector<std::string>{text});
  EXPECT_EQ(view.endings, std::vector<Ending>{Ending::DocumentUnreadable});
  ExpectIdleControls();
}

TEST_F(SessionNotifications, NotificationOfAnotherSessionIsIgnored) {
  StartSession();
  // An id one past the current session belongs to no session here and is ignored.
  control.OnNotification({control.CurrentSession() + 1, {Note::Done, 1, 0}});
  EXPECT_TRUE(control.Running());
  EXPECT_TRUE(log.empty());
}

TEST_F(SessionNotifications, ShutdownHaltsAndReleasesEverything) {
  StartSession();
  control.Shutdown();
  EXPECT_FALSE(control.Running());
  EXPECT_TRUE(Logged("HaltMonitor"));
  EXPECT_TRUE(Logged("KillTimer"));
  // The monitor is halted before the port closes, and the timer and the document are released too.
  EXPECT_LT(At("HaltMonitor"), At("ClosePort"));
  EXPECT_EQ(loader.Document(), nullptr);
}

}  // namespace
}  // namespace velmo::test
