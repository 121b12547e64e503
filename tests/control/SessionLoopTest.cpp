// The terminal's event loop: notifications from another thread and the
// handshake timer reach the control on the thread that runs the loop.
#include <thread>

#include "ControlFixture.h"
#include "Frame.h"
#include "SessionLoop.h"

namespace velmo::test {
namespace {

using namespace std::chrono_literals;

class SessionLoopTest : public ControlFixture {
 protected:
  // The view forwards StartTimer and KillTimer to the loop, so the control's timer requests become
  // real loop timers.
  void SetUp() override {
    ControlFixture::SetUp();
    view.loop = &loop;
    loop.Attach(control);
    speeds.callSpeedFactor = SpeedFactors::kCallMin;
  }
  // Bounds every wait, so a loop that never meets its condition fails the test instead of hanging.
  static SessionLoop::Clock::time_point Deadline() { return SessionLoop::Clock::now() + 10s; }

  SessionLoop loop;
};

TEST_F(SessionLoopTest, TimerTicksOfferTheHandshake) {
  StartSession();
  ASSERT_TRUE(loop.TimerRunning());
  // Each timer tick with no answer sends one more handshake; three frames show that the timer
  // repeats.
  EXPECT_TRUE(loop.RunUntil([&] { return link.sent.size() >= 3; }, Deadline()));
  for (const Frame& frame : link.sent) EXPECT_EQ(frame, frames::Handshake());

  // Stop must kill the timer. A 30 ms run then has nothing to do and sends no frame.
  control.OnStop();
  EXPECT_FALSE(loop.TimerRunning());
  const std::size_t sent = link.sent.size();
  EXPECT_FALSE(loop.RunOnce(SessionLoop::Clock::now() + 30ms));
  EXPECT_EQ(link.sent.size(), sent);
}

// After the handshake is answered, the unit stays silent, and the watchdog on the timer ends the
// session as interrupted.
TEST_F(SessionLoopTest, WatchdogEndsASilentExchange) {
  StartSession();
  AnswerHandshake();
  EXPECT_TRUE(loop.RunUntil([&] { return !control.Running(); }, Deadline()));
  EXPECT_EQ(view.messages, std::vector<std::string>{"COM interrupted!"});
  EXPECT_FALSE(loop.TimerRunning());
}

TEST_F(SessionLoopTest, NotificationsFromAnotherThreadArriveInOrder) {
  StartSession();
  AnswerHandshake();
  const std::uint64_t session = control.CurrentSession();
  NotificationSink sink = loop.Sink();
  // The sink is called from another thread; the loop runs each notification on this thread, in the
  // order they were posted.
  std::thread monitor([&] {
    for (std::uint32_t done : {100u, 500u, 1000u}) sink({session, {Note::Progress, 0, done}});
    sink({session, {Note::Done, 1, 0}});
  });
  EXPECT_TRUE(loop.RunUntil([&] { return !view.endings.empty(); }, Deadline()));
  monitor.join();

  std::vector<std::string> progress;
  for (const std::string& entry : log) {
    if (entry.starts_with("OnModuleProgress")) progress.push_back(entry);
  }
  EXPECT_EQ(progress, (std::vector<std::string>{"OnModuleProgress:0:100/1000", "OnModuleProgress:0:500/1000",
                                                "OnModuleProgress:0:1000/1000"}));
  EXPECT_EQ(view.endings, std::vector<Ending>{Ending::Completed});
}

// Interrupt alone wakes a RunOnce that has no timer and no notification, and RunOnce returns
// false. RunUntil with a condition that never holds returns false at its deadline.
TEST_F(SessionLoopTest, InterruptWakesALoopWithNothingToDo) {
  std::thread other([&] { loop.Interrupt(); });
  EXPECT_FALSE(loop.RunOnce());
  other.join();
  EXPECT_FALSE(loop.RunUntil([] { return false; }, SessionLoop::Clock::now() + 10ms));
}

}  // namespace
}  // namespace velmo::test
