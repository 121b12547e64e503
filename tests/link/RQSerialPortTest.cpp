// The monitor thread against a scripted peer on a pseudo-terminal: exact-length
// replies, the purge before each send, raw bytes, halting, and what it posts.
#include <numeric>

#include "MonitorFixture.h"

namespace velmo::test {
namespace {

using namespace std::chrono_literals;

TEST_F(MonitorTest, ReplyIsHandledOnlyWhenExactlyItsLengthHasCome) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // written one after the other, each once the link has taken the one before
    bool handled;
  };
  const Case cases[] = {
      {"whole", {"OK"}, true},
      {"in pieces", {"O", "K"}, true},
      {"one byte too many", {"OKK"}, false},
      {"too many in the last piece", {"O", "KK"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.BeginHandshake();
    recorder.Clear();
    StartSession(1);
    OfferHandshake();
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      peer.Write(c.pieces[i]);
      if (i + 1 == c.pieces.size()) break;
      const std::string partial = "Reply " + std::to_string(c.pieces[i].size()) + " of 2 bytes";
      ASSERT_TRUE(recorder.WaitFor([&](const Recorder& r) { return HasLine(r.log(), partial); }));
      EXPECT_EQ(Count(recorder.Frames(), TraceDirection::Received), 0u);
    }
    if (c.handled) {
      EXPECT_EQ(peer.Read(4), FrameBytes(frames::SelectTarget(1)));
      // The trace of a frame follows its last byte onto the line.
      ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return r.frames().size() == 3; }));
      const std::vector<TracedFrame> frames = recorder.Frames();
      ASSERT_EQ(frames.size(), 3u);
      EXPECT_EQ(frames[1].direction, TraceDirection::Received);
      EXPECT_EQ(frames[1].bytes, ToBytes("OK"));
      EXPECT_EQ(frames[1].protocolState, 0);
      EXPECT_EQ(frames[2].protocolState, 11);
    } else {
      ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return HasLine(r.log(), "Over-long reply"); }));
      EXPECT_EQ(Count(recorder.Frames(), TraceDirection::Received), 0u);
      EXPECT_EQ(machine.ProtocolState(), 0);
      // The next send purges the surplus; a proper answer to it goes through.
      OfferHandshake();
      peer.Write("OK");
      EXPECT_EQ(peer.Read(4), FrameBytes(frames::SelectTarget(1)));
    }
    link->HaltMonitor();
  }
}

// Stale bytes that reach the port after a reply was taken and before the next
// frame goes out (a late echo, line noise) must not count towards its reply.
TEST_F(MonitorTest, EachSendPurgesWhatCameBeforeIt) {
  traceHook = [this](TraceDirection direction) {
    if (direction == TraceDirection::Received) peer.Write("stale");
  };
  StartSession(1);
  OfferHandshake();
  peer.Write("OK");
  ASSERT_EQ(peer.Read(4), FrameBytes(frames::SelectTarget(1)));
  peer.Write(kAcceptedReply);
  EXPECT_EQ(peer.Read(7), FrameBytes(frames::SetAddress(kHostSectorAddress)));
  EXPECT_FALSE(HasLine(recorder.LogLines(), "Over-long reply"));
}

// Every byte value crosses the line unchanged both ways and nothing is echoed:
// no character translation, no software flow control, no signals, no line editing.
TEST_F(MonitorTest, EveryByteValuePassesUnchanged) {
  Frame frame;
  frame.length = 256;
  frame.replyLength = 256;
  std::iota(frame.bytes.begin(), frame.bytes.begin() + 256, std::uint8_t{0});
  Bytes reply(frame.bytes.begin(), frame.bytes.begin() + 256);
  std::ranges::reverse(reply);

  StartSession(1);
  link->RequestSend(frame);
  EXPECT_EQ(peer.Read(256), FrameBytes(frame));
  peer.Write(reply);
  ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return Count(r.frames(), TraceDirection::Received) == 1; }));
  EXPECT_EQ(recorder.Frames().back().bytes, reply);
  EXPECT_TRUE(peer.Read(1, 200ms).empty());
}

TEST_F(MonitorTest, OfferIsDroppedOnceTheHandshakeIsAnswered) {
  StartSession(1);
  OfferHandshake();
  peer.Write("OK");
  ASSERT_EQ(peer.Read(4), FrameBytes(frames::SelectTarget(1)));
  link->RequestSend(frames::Handshake());  // a tick that raced with the answer
  peer.Write(kAcceptedReply);
  // The machine's next frame arrives unspoilt by the late offer.
  EXPECT_EQ(peer.Read(7), FrameBytes(frames::SetAddress(kHostSectorAddress)));
}

TEST_F(MonitorTest, NotificationsCarryTheSessionAndStopWithTheHalt) {
  machine.HandOver(SetupFor(DocumentKind::Application));
  StartSession(42);
  OfferHandshake();
  peer.Write("OK");
  ASSERT_EQ(peer.Read(4), FrameBytes(frames::SelectTarget(2)));
  peer.Write(kAcceptedReply);
  ASSERT_EQ(peer.Read(7), FrameBytes(frames::SetAddress(kSwitchAddress)));
  peer.Write(kAcceptedReply);
  ASSERT_EQ(peer.Read(5), FrameBytes(frames::SwitchCommand()));
  ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return Count(r.notes(), Note::Restart) == 1; }));

  link->HaltMonitor();
  const std::vector<SessionNotification> atHalt = recorder.Notes();
  for (const SessionNotification& note : atHalt) EXPECT_EQ(note.session, 42u);
  EXPECT_EQ(atHalt.back().notification, (Notification{Note::Restart, 9, 0}));

  // The halted thread reads nothing: this answer would post Restart again.
  peer.Write(kAcceptedReply);
  machine.BeginHandshake();
  ASSERT_TRUE(link->StartMonitor(43));
  link->RequestSend(frames::Handshake());
  EXPECT_EQ(peer.Read(7), ToBytes("ZADUDUD"));
  EXPECT_EQ(recorder.Notes().size(), atHalt.size());
}

TEST_F(MonitorTest, HaltWithoutThreadJustReturns) {
  link->HaltMonitor();
  StartSession(1);
  link->HaltMonitor();
  link->HaltMonitor();
  // Repeated halts leave the link as a single one does: ready for the next monitor.
  EXPECT_TRUE(link->StartMonitor(2));
}

TEST_F(MonitorTest, HaltEndsALongPause) {
  EnterLongPause();
  EXPECT_TRUE(ReturnsPromptly([&] { link->HaltMonitor(); }));
  EXPECT_EQ(Count(recorder.Frames(), TraceDirection::Sent), 1u);  // the frame after the pause never went out
}

TEST_F(MonitorTest, DestroyingEndsARunningMonitor) {
  EnterLongPause();
  EXPECT_TRUE(ReturnsPromptly([&] { link.reset(); }));
}

TEST_F(MonitorTest, TicksCountUpAndAReplyResetsThem) {
  StartSession(1);
  EXPECT_EQ(link->AddTick(), 1u);
  EXPECT_EQ(link->AddTick(), 2u);
  OfferHandshake();
  peer.Write("OK");
  ASSERT_EQ(peer.Read(4), FrameBytes(frames::SelectTarget(1)));
  EXPECT_EQ(link->AddTick(), 1u);
  link->ResetTicks();
  EXPECT_EQ(link->AddTick(), 1u);
}

}  // namespace
}  // namespace velmo::test
