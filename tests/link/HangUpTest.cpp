// The device goes away (an unplugged adapter; here the peer closes its end of
// the pseudo-terminal) at different moments of an exchange. Each time the front
// end hears of it exactly once, and the monitor then blocks instead of spinning.
#include <time.h>

#include "MonitorFixture.h"

namespace velmo::test {
namespace {

using namespace std::chrono_literals;

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

enum class Moment { Idle, MidReply, BeforeTheNextFrame };

class HangUpTest : public MonitorTest, public ::testing::WithParamInterface<Moment> {
 protected:
  void HangUpAt(Moment moment) {
    switch (moment) {
      case Moment::Idle:
        StartSession(7);
        peer.Close();
        break;
      case Moment::MidReply:
        StartSession(7);
        OfferHandshake();
        peer.Write("O");
        ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return HasLine(r.log(), "Reply 1 of 2 bytes"); }));
        peer.Close();
        break;
      case Moment::BeforeTheNextFrame:
        // Gone between taking the answer and sending the next frame: the write finds it.
        traceHook = [this](TraceDirection direction) {
          if (direction == TraceDirection::Received) peer.Close();
        };
        StartSession(7);
        OfferHandshake();
        peer.Write("OK");
        break;
    }
  }
};

TEST_P(HangUpTest, IsReportedOnceAndLeavesTheThreadBlocked) {
  HangUpAt(GetParam());
  ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return Count(r.notes(), Note::LinkLost) == 1; }));
  const std::size_t sent = Count(recorder.Frames(), TraceDirection::Sent);

  const double before = ProcessSeconds();
  link->RequestSend(frames::Handshake());  // nothing more goes to a line that is gone
  // A monitor that spins on the hung-up port would burn most of this interval.
  EXPECT_FALSE(recorder.WaitFor([](const Recorder& r) { return r.notes().size() > 1; }, 500ms));
  EXPECT_LT(ProcessSeconds() - before, 0.25);

  const std::vector<SessionNotification> notes = recorder.Notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].session, 7u);
  EXPECT_EQ(notes[0].notification, (Notification{Note::LinkLost, 0, 0}));  // 0: unplugged, not a failure
  EXPECT_EQ(Count(recorder.Frames(), TraceDirection::Sent), sent);
  EXPECT_TRUE(ReturnsPromptly([&] { link->HaltMonitor(); }));
}

std::string MomentName(const ::testing::TestParamInfo<Moment>& info) {
  static const char* const kNames[] = {"Idle", "MidReply", "BeforeTheNextFrame"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Moments, HangUpTest,
                         ::testing::Values(Moment::Idle, Moment::MidReply, Moment::BeforeTheNextFrame), MomentName);

}  // namespace
}  // namespace velmo::test
