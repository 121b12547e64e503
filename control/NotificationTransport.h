#pragma once
// How a front end carries the link's notifications from the monitor thread to
// its own thread: the terminal's loop, the Qt window's queued calls, the
// Windows window's queue and wake-up message. Every notification posted is
// handed over, in order; none is dropped for being of a new kind.
#include <functional>

#include "Notification.h"
#include "SerialLink.h"

namespace velmo {

class NotificationTransport {
 public:
  using Handler = std::function<void(const SessionNotification&)>;
  virtual ~NotificationTransport() = default;

  // For the link: queues one notification. Any thread.
  virtual void Post(const SessionNotification& notification) = 0;
  // Where queued notifications go, on the front end's thread. Set before the
  // first monitor starts; the transport outlives every monitor that posts.
  virtual void SetHandler(Handler handler) = 0;

  NotificationSink Sink() {
    return [this](const SessionNotification& notification) { Post(notification); };
  }
};

}  // namespace velmo
