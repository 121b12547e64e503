// The window's notification queue on a message-only window: every notification
// arrives whole and in order, whatever its kind; a burst wakes the window once;
// nothing reaches a window that is going.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include <windows.h>

#include "WindowNotificationQueue.h"

namespace velmo::test {
namespace {

constexpr std::chrono::seconds kDeadline{20};

using Carried = std::pair<std::uint64_t, Notification>;  // what must arrive: the session and the notification whole

std::vector<Carried> Flat(const std::vector<SessionNotification>& notifications) {
  std::vector<Carried> flat;
  for (const SessionNotification& n : notifications) flat.emplace_back(n.session, n.notification);
  return flat;
}

// Every note the link knows, and values no table of the window's has ever listed.
std::vector<SessionNotification> OneOfEveryKind() {
  constexpr Note kNamed[] = {Note::Module,     Note::Progress,  Note::Done,     Note::Failed,
                             Note::Phase,      Note::Linked,    Note::Erased,   Note::Version,
                             Note::Select,     Note::OldBoard,  Note::Restart,  Note::DocumentUnreadable,
                             Note::WriteError, Note::ReadError, Note::LinkLost, Note::Identified};
  constexpr std::uint16_t kUnknown[] = {0, 0x4ff, 0xffff};
  std::vector<Note> notes(std::begin(kNamed), std::end(kNamed));
  for (std::uint16_t raw : kUnknown) notes.push_back(static_cast<Note>(raw));
  std::vector<SessionNotification> all;
  std::uint32_t n = 0;
  for (Note note : notes) {
    ++n;
    // Numbers that would not fit the halves of a message's parameters.
    all.push_back({0x1'0000'0000ull + n, Notification{note, 0xffff'0000u + n, 0x8000'0000u + n}});
  }
  return all;
}

class WindowNotificationQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    queue.SetHandler([this](const SessionNotification& notification) {
      arrived.push_back(notification);
      if (onArrival) onArrival(notification);
    });
    queue.SetTarget(window);
  }
  void TearDown() override {
    queue.SetTarget(nullptr);
    DestroyWindow(window);
  }

  // Dispatches the wake-up messages queued now, as the window does; how many there were.
  int DispatchWakeUps() {
    int count = 0;
    MSG message;
    while (
        PeekMessageW(&message, window, WindowNotificationQueue::kWakeUp, WindowNotificationQueue::kWakeUp, PM_REMOVE)) {
      ++count;
      queue.Drain();
    }
    return count;
  }

  // Dispatches wake-ups until `count` notifications have arrived or the deadline passes.
  bool DispatchUntilArrived(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (arrived.size() < count) {
      DispatchWakeUps();
      if (arrived.size() >= count) break;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
    }
    return true;
  }

  HWND window = nullptr;
  WindowNotificationQueue queue;
  std::vector<SessionNotification> arrived;
  std::function<void(const SessionNotification&)> onArrival;
};

TEST_F(WindowNotificationQueueTest, EveryKindArrivesWholeAndInOrderFromTheMonitorThread) {
  const std::vector<SessionNotification> sent = OneOfEveryKind();
  std::thread monitor([&] {
    for (const SessionNotification& notification : sent) queue.Post(notification);
  });
  monitor.join();
  ASSERT_TRUE(DispatchUntilArrived(sent.size()));
  EXPECT_EQ(Flat(arrived), Flat(sent));
}

TEST_F(WindowNotificationQueueTest, ABurstWakesTheWindowOnceAndTheNextBurstAgain) {
  const std::vector<SessionNotification> sent = OneOfEveryKind();
  for (const SessionNotification& notification : sent) queue.Post(notification);
  EXPECT_EQ(DispatchWakeUps(), 1);
  EXPECT_EQ(Flat(arrived), Flat(sent));

  queue.Post(sent.front());
  queue.Post(sent.back());
  EXPECT_EQ(DispatchWakeUps(), 1);
  EXPECT_EQ(arrived.size(), sent.size() + 2);
}

// What the link posts while the window handles a batch comes with a wake-up of
// its own, so that the window's other messages get their turn in between.
TEST_F(WindowNotificationQueueTest, WhatComesDuringADrainWakesTheWindowAgain) {
  const std::vector<SessionNotification> sent = OneOfEveryKind();
  onArrival = [&](const SessionNotification& notification) {
    if (notification.session == sent[0].session) queue.Post(sent[1]);
  };
  queue.Post(sent[0]);
  MSG message;
  ASSERT_TRUE(
      PeekMessageW(&message, window, WindowNotificationQueue::kWakeUp, WindowNotificationQueue::kWakeUp, PM_REMOVE));
  queue.Drain();
  EXPECT_EQ(Flat(arrived), Flat({sent[0]}));
  EXPECT_EQ(DispatchWakeUps(), 1);
  EXPECT_EQ(Flat(arrived), Flat({sent[0], sent[1]}));
}

// A modal box opened while one notification is handled runs its own message
// loop: what was queued behind it, and what the link posts meanwhile, arrive
// there, still in order, and nothing twice.
TEST_F(WindowNotificationQueueTest, AModalLoopInTheHandlerKeepsTheOrder) {
  const std::vector<SessionNotification> sent = OneOfEveryKind();
  const std::size_t half = sent.size() / 2;
  onArrival = [&](const SessionNotification& notification) {
    if (notification.session != sent.front().session) return;
    for (std::size_t i = half; i < sent.size(); ++i) queue.Post(sent[i]);
    DispatchWakeUps();  // the box's loop
  };
  for (std::size_t i = 0; i < half; ++i) queue.Post(sent[i]);
  DispatchWakeUps();
  DispatchWakeUps();
  EXPECT_EQ(Flat(arrived), Flat(sent));
}

TEST_F(WindowNotificationQueueTest, NothingReachesAWindowThatIsGoing) {
  const std::vector<SessionNotification> sent = OneOfEveryKind();
  queue.Post(sent[0]);  // queued and its wake-up posted, then the window goes
  queue.SetTarget(nullptr);
  queue.Post(sent[1]);
  EXPECT_EQ(DispatchWakeUps(), 1);  // the one posted before; it finds nothing
  EXPECT_TRUE(arrived.empty());

  WindowNotificationQueue neverShown;
  neverShown.Post(sent[2]);  // no window yet: dropped quietly
  MSG message;
  EXPECT_FALSE(
      PeekMessageW(&message, nullptr, WindowNotificationQueue::kWakeUp, WindowNotificationQueue::kWakeUp, PM_NOREMOVE));
}

}  // namespace
}  // namespace velmo::test
