// A port that fails with a code no list of unplug codes holds, and then no
// longer answers for its status, is gone: the front end hears of it once, as a
// lost link, whether the failure met the wait, a write or a read. A port that
// still answers keeps the plain write or read error.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "Frame.h"
#include "PortCalls.h"
#include "PortQuirks.h"
#include "RQSerialPort.h"
#include "Recorder.h"

namespace velmo::test {
namespace {

using namespace std::chrono_literals;

enum class Op { Wait, Write, Read };

// Codes real drivers give for a pulled adapter that no list of unplug codes holds.
constexpr DWORD kFailure = ERROR_IO_DEVICE;
constexpr DWORD kStatusRefused = ERROR_INVALID_FUNCTION;
constexpr std::uint32_t kQueuedBytes = 5;
constexpr ULONG_PTR kStatusPending = 0x103;  // STATUS_PENDING, as HasOverlappedIoCompleted reads it

// One port whose `failing` operation fails with kFailure; when `vanishes`,
// from then on the port refuses to give its status too.
class FakePort {
 public:
  FakePort(Op failing, bool vanishes) : failing_(failing), vanishes_(vanishes) {}

  win32::PortCalls Calls() {
    win32::PortCalls calls;
    calls.open = [](const std::string&, int, std::string&) { return kHandle; };
    calls.endWaits = [this](HANDLE) { EndPendingWait(); };
    calls.close = [](HANDLE) {};
    calls.purge = [](HANDLE, DWORD) { return true; };
    calls.status = [this](HANDLE, COMSTAT& status) -> DWORD {
      if (gone_) return kStatusRefused;
      // Bytes wait only where the read is the one to fail.
      status.cbInQue = failing_ == Op::Read ? kQueuedBytes : 0;
      return ERROR_SUCCESS;
    };
    calls.waitEvent = [this](HANDLE, DWORD*, OVERLAPPED* overlapped) -> DWORD {
      if (failing_ == Op::Wait) return Fail();
      // Pending as a driver's wait is, until the mask is emptied.
      overlapped->Internal = kStatusPending;
      pendingWait_ = overlapped;
      return ERROR_IO_PENDING;
    };
    calls.read = [this](HANDLE, void*, DWORD, OVERLAPPED*) { return Fail(); };
    calls.write = [this](HANDLE, const void*, DWORD, OVERLAPPED*) { return Fail(); };
    return calls;
  }

 private:
  static inline const HANDLE kHandle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x7E57));

  DWORD Fail() {
    if (vanishes_) gone_ = true;
    return kFailure;
  }
  void EndPendingWait() {
    OVERLAPPED* wait = pendingWait_.exchange(nullptr);
    if (wait == nullptr) return;
    wait->Internal = 0;
    SetEvent(wait->hEvent);
  }

  const Op failing_;
  const bool vanishes_;
  std::atomic<bool> gone_{false};
  std::atomic<OVERLAPPED*> pendingWait_{nullptr};
};

// The fake calls for the ports made while it lives.
class UsedPortCalls {
 public:
  explicit UsedPortCalls(win32::PortCalls calls) : previous_(win32::UsePortCalls(std::move(calls))) {}
  ~UsedPortCalls() { win32::UsePortCalls(std::move(previous_)); }
  UsedPortCalls(const UsedPortCalls&) = delete;
  UsedPortCalls& operator=(const UsedPortCalls&) = delete;

 private:
  win32::PortCalls previous_;
};

TEST(PortLostTest, AFailedOperationOnAPortThatNoLongerAnswersIsOneLostLink) {
  ASSERT_FALSE(win32::IsHangUpError(kFailure));
  ASSERT_FALSE(win32::IsHangUpError(kStatusRefused));
  struct Case {
    const char* name;
    Op failing;
    bool vanishes;
    Notification expected;
  };
  const Case cases[] = {
      {"wait during the handshake, port gone", Op::Wait, true, Notification::PortFailure(Note::LinkLost, 0)},
      {"handshake write, port gone", Op::Write, true, Notification::PortFailure(Note::LinkLost, 0)},
      {"read, port gone", Op::Read, true, Notification::PortFailure(Note::LinkLost, 0)},
      {"handshake write, port still there", Op::Write, false, Notification::PortFailure(Note::WriteError, kFailure)},
      {"read, port still there", Op::Read, false, Notification::PortFailure(Note::ReadError, kFailure)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port(c.failing, c.vanishes);
    UsedPortCalls used(port.Calls());
    SpeedFactors speeds;
    SessionMachine machine;
    SessionSetup setup;
    setup.modules = std::make_shared<const std::vector<ModuleEntry>>();
    setup.documentKind = DocumentKind::Host;
    setup.operation = Operation::Upgrade;
    machine.HandOver(setup);
    Recorder recorder;
    RQSerialPort link(machine, speeds, recorder.Sink());

    const OpenResult open = link.OpenPort("COM3", kNormalBaud);
    ASSERT_TRUE(open.ok) << open.reason;
    ASSERT_TRUE(link.StartMonitor(1));
    if (c.failing == Op::Write) link.RequestSend(frames::Handshake());
    ASSERT_TRUE(recorder.WaitFor([](const Recorder& r) { return !r.notes().empty(); }));
    // The front end offers the handshake again on its ticks: a lost port stays silent.
    if (c.expected.note == Note::LinkLost) {
      link.RequestSend(frames::Handshake());
      EXPECT_FALSE(recorder.WaitFor([](const Recorder& r) { return r.notes().size() > 1; }, 300ms));
    }
    link.HaltMonitor();

    const std::vector<SessionNotification> notes = recorder.Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].notification, c.expected);
  }
}

}  // namespace
}  // namespace velmo::test
