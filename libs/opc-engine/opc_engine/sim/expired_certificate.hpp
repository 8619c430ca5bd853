// The certificate the bench server presents when its expired-certificate fault is on: a
// correctly self-signed application instance certificate of the simulator whose validity ended
// on 2020-01-02, so that only the date check fails. Made once per process, on first demand.
#pragma once

#include <hvx_core/result.hpp>

#include <string>

namespace opc_engine::sim {

struct ExpiredPair {
    std::string certificate_pem;  // "CERTIFICATE", LF line endings
    std::string key_pem;          // PKCS#8 "PRIVATE KEY", LF line endings
};

inline constexpr std::int64_t expired_not_before = 1'577'836'800;  // 2020-01-01 00:00:00 UTC
inline constexpr std::int64_t expired_not_after = 1'577'923'200;   // 2020-01-02 00:00:00 UTC

// The pair of this process, or the message its making failed with; the first caller makes it
// and concurrent callers wait for that outcome. A failure is kept and not retried.
const hvx_core::Result<ExpiredPair>& make_expired_certificate();

}  // namespace opc_engine::sim
