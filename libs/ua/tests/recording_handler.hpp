// A subscription handler that keeps every notification and change it is given, in order.
#pragma once

#include <ua/client/subscription.hpp>

#include <vector>

namespace ua_test {

struct RecordingHandler : ua::client::SubscriptionHandler {
    std::vector<ua::client::Notification> notifications;
    std::vector<ua::client::SubscriptionChange> changes;
    void on_notification(const ua::client::Notification& n) override { notifications.push_back(n); }
    void on_change(const ua::client::SubscriptionChange& c) override { changes.push_back(c); }
};

}  // namespace ua_test
