#pragma once
// Carries the link's notifications from the monitor thread to the window's
// thread as queued calls.
#include <functional>

#include <QObject>

#include "SerialLink.h"

namespace velmo {

class NotificationRelay final : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const SessionNotification&)>;

  // The window's thread only. Notifications that arrive without a handler are dropped.
  void SetHandler(Handler handler) { handler_ = std::move(handler); }

  // For the link. The relay must outlive every monitor thread that posts to it.
  NotificationSink Sink();
  void Post(const SessionNotification& notification);  // any thread

 private:
  Handler handler_;
};

}  // namespace velmo
