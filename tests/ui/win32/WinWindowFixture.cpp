/*
 * Shared helpers for the Win32 window tests: message pumps that run the test thread's queue,
 * window-text readers, and the fixture's methods. Open builds the CVelmoDlg either with a link
 * maker that swaps in a FakeLink, keeping a pointer to it and the sink the window passes in, or
 * with an empty LinkMaker for a real port. Post then pushes notifications through that sink,
 * tagged with the window's current session. Click, Controls, Text and Post all go through
 * `window`, so a test calls Open first; TearDown destroys the window and then dispatches whatever
 * that left queued.
 */
#include "WinWindowFixture.h"

#include <algorithm>

#include "DocumentBuilder.h"
#include "PatternBytes.h"
#include "WideText.h"

namespace velmo::test {

// Lets gtest print an Enabling readably when a Controls() comparison fails; PrintToString in the
// tests goes through it too.
void PrintTo(const Enabling& e, std::ostream* out) {
  *out << "{start " << e.start << ", stop " << e.stop << ", operation " << e.operation << ", update mode "
       << e.updateMode << ", timer " << e.timer << "}";
}

void PumpPending() {
  MSG message;
  // The loop runs until the queue is empty, so messages posted by the ones dispatched here are
  // handled in the same call.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// done is checked after each pump, so a condition that already holds returns at once. Each wait
// lasts at most 100 ms, so the deadline is checked at least that often; a done that never holds,
// with a 300 ms limit, simply dispatches whatever arrives for 300 ms and returns false.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    PumpPending();
    if (done()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Wakes for any message of the thread: posted notifications and timer ticks.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 100)),
                              QS_ALLINPUT);
  }
}

std::wstring TextOf(HWND window) {
  // The buffer is one longer than the text, for the terminator; GetWindowTextW returns the
  // characters copied without it, and the resize drops it.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string Utf8TextOf(HWND window) { return Utf8(TextOf(window)); }

CVelmoDlg& WinWindowFixture::Open(PortChoices ports, bool realPort) {
  // Captures the sink the window hands to its link, so Post can inject notifications; link stays
  // valid only while the window owns the fake.
  LinkMaker makeFake = [this](SessionMachine&, const SpeedFactors&, NotificationSink sink) {
    linkSink = std::move(sink);
    auto fake = std::make_unique<FakeLink>(linkLog);
    link = fake.get();
    return std::unique_ptr<SerialLink>(std::move(fake));
  };
  window = std::make_unique<CVelmoDlg>(presenter, std::move(ports), dir, realPort ? LinkMaker{} : makeFake);
  EXPECT_NE(window->Create(nullptr), nullptr);
  ShowWindow(window->Window(), SW_SHOW);
  // Dispatches what creating and showing the window queued, so a test sees the start-up state
  // without pumping first.
  PumpPending();
  return *window;
}

void WinWindowFixture::TearDown() {
  // The window is destroyed before the pump, so the messages its destruction queues are dispatched
  // while the fixture's members are still alive.
  window.reset();
  PumpPending();
}

// Each pair becomes one module named "MODULE <id>" whose bytes come from PatternBytes(length, id);
// for example {{1, 600}} gives one 600-byte module named "MODULE 1". The UTF-8 path is returned.
std::string WinWindowFixture::WriteDocument(const std::string& name, DocumentKind kind,
                                            const std::vector<std::pair<std::uint16_t, std::size_t>>& modules) const {
  DocumentBuilder builder;
  builder.SetKind(kind).SetDate("2024-05-01").SetVersion("V3.10");
  for (const auto& [id, length] : modules) builder.Add({id, "MODULE " + std::to_string(id), PatternBytes(length, id)});
  const std::filesystem::path path = dir / name;
  EXPECT_TRUE(builder.WriteTo(path));
  return Utf8(path.wstring());
}

void WinWindowFixture::Click(int id) {
  const HWND item = window->Item(id);
  // A failed ASSERT here returns from Click only; the test carries on, but it has already been
  // marked as failed.
  ASSERT_TRUE(IsWindowEnabled(item)) << "control " << id << " is disabled";
  SendMessageW(item, BM_CLICK, 0, 0);
}

Enabling WinWindowFixture::Controls() const {
  auto enabled = [this](int id) { return IsWindowEnabled(window->Item(id)) != FALSE; };
  // The normal and quick update buttons are reported as one flag; the EXPECT flags any state where
  // they differ.
  const bool updateMode = enabled(ids::kNormalUpdate);
  EXPECT_EQ(updateMode, enabled(ids::kQuickUpdate)) << "the update-mode buttons go together";
  return {enabled(ids::kStart), enabled(ids::kStop), enabled(ids::kOperationList), updateMode, window->TimerActive()};
}

void WinWindowFixture::Post(Note note, std::uint32_t first, std::uint32_t second) {
  // linkSink is set only when the window built the fake link, so Post can't be used with a real
  // port.
  ASSERT_TRUE(linkSink) << "only the fake link hands its sink over";
  linkSink({window->Control().CurrentSession(), Notification{note, first, second}});
}

}  // namespace velmo::test
