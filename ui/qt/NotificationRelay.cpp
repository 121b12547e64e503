#include "NotificationRelay.h"

namespace velmo {

NotificationSink NotificationRelay::Sink() {
  return [this](const SessionNotification& notification) { Post(notification); };
}

void NotificationRelay::Post(const SessionNotification& notification) {
  QMetaObject::invokeMethod(
      this,
      [this, notification] {
        if (handler_) handler_(notification);
      },
      Qt::QueuedConnection);
}

}  // namespace velmo
