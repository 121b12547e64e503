/*
 * Posts each notification as a queued call on the relay's own thread, where the current handler
 * receives it.
 */
#include "NotificationRelay.h"

namespace velmo {

void NotificationRelay::Post(const SessionNotification& notification) {
  QMetaObject::invokeMethod(
      this,
      [this, notification] {
        // The notification is captured by value, and the handler is looked up only when the call
        // runs, so a handler set after posting still receives it.
        if (handler_) handler_(notification);
      },
      Qt::QueuedConnection);
}

}  // namespace velmo
