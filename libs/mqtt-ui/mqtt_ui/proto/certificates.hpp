// The MQTT part of the application's certificates page: the certificate each broker presented on a
// TLS session that is up, and the client certificate of each connection that logs in with one. The
// client certificate file is read once per connection and kept; a private key in the same file is
// never looked at.
#pragma once

#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/views/utilities.hpp>

#include <mqtt_engine/shared.hpp>
#include <mqtt_engine/tls_config.hpp>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::proto {

// Client certificate summaries by connection id; at most one per entry, empty when there is none.
// A connection's entry goes when the connection dialog saves it and when it is deleted.
using CertCache = std::map<std::string, std::vector<mqtt_engine::CertSummary>, std::less<>>;

// The client certificate of a profile: the cached list, else the first certificate of the file its
// certificate identity names ("~/" expanded), stored under the profile's id. A profile without a
// certificate identity, a missing, unreadable or oversized file, or one without a certificate gives
// an empty list.
const std::vector<mqtt_engine::CertSummary>& cert_cache_lookup(CertCache& cache, const store::Profile& profile);

struct CertRow {
    std::string conn;      // the connection a click opens
    std::string title;     // the certificate's common name
    std::string validity;  // "to 2027-03-01" or "12 days left", "client · " in front for client rows
    views::Rgba colour;           // the connection's colour
    bool client = false;
};

// The whole days left until `not_after_ms`, rounded up on both sides of zero: 1 ms ahead is 1 day,
// 1 ms past is 0.
std::int64_t certificate_days_left(std::int64_t not_after_ms, std::int64_t now_ms);

// The validity text: the date of `not_after_ms` while more than 29 days are left, else the days left
// (rounded up, 0 or below once it has expired).
std::string validity_text(std::int64_t not_after_ms, std::int64_t now_ms, bool client);

// One row per saved profile whose session holds a presented chain (its first certificate), in list
// order.
std::vector<CertRow> broker_cert_rows(std::span<const store::Profile> profiles, const mqtt_engine::shared::State& state,
                                      std::int64_t now_ms);
// One row per saved profile with a readable client certificate, in list order.
std::vector<CertRow> client_cert_rows(std::span<const store::Profile> profiles, CertCache& cache, std::int64_t now_ms);

}  // namespace mqtt_ui::proto
