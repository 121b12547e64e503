#pragma once
// Carries the link's notifications from the monitor thread to the window's
// thread as queued calls.
#include <functional>

#include <QObject>

#include "NotificationTransport.h"

namespace velmo {

class NotificationRelay final : public QObject, public NotificationTransport {
  Q_OBJECT

 public:
  // The window's thread only.
  void SetHandler(Handler handler) override { handler_ = std::move(handler); }
  // For the link. The relay must outlive every monitor thread that posts to it.
  void Post(const SessionNotification& notification) override;  // any thread

 private:
  Handler handler_;
};

}  // namespace velmo
