#pragma once
// A termination request to the window (SIGTERM, SIGINT, or SIGHUP when its
// terminal goes away) turned into a call on the window's thread, so that a
// session under way is stopped and recorded before the program ends, instead
// of the process dying in the middle of a write.
#include <functional>

#include <QObject>

class QSocketNotifier;

namespace velmo {

class TerminationWatch final : public QObject {
 public:
  // One at a time; the previous handlers come back when it goes.
  explicit TerminationWatch(std::function<void()> onTerminate);
  ~TerminationWatch() override;
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

 private:
  void OnReadable();

  std::function<void()> onTerminate_;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace velmo
