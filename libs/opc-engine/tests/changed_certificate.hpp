// What the record of a connection shows once its server presented another certificate than the
// one the user trusted.
#pragma once

#include "engine_road.hpp"

#include <opc_engine/stack/failure.hpp>

#include <gtest/gtest.h>

#include <string>

namespace opc_engine_test {

// Failed with Bad_CertificateInvalid, the mismatch in the last error, and the explanation that
// sends the user to connect again, whose review shows the new certificate.
inline void expect_changed_certificate(const ConnRecord& r, const std::string& detail) {
    EXPECT_EQ(r.state, ConnState::Failed);
    EXPECT_EQ(r.status, 0x80120000u);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->text, "the server changed its certificate: " + detail);
    EXPECT_EQ(r.error->status, 0x80120000u);
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->kind, opc_engine::stack::FailureKind::ServerChangedCertificate);
    EXPECT_TRUE(opc_engine::stack::explain_status(*r.failure).ends_with("Connect again to review the new one."));
    EXPECT_FALSE(r.certificate_review);
}

}  // namespace opc_engine_test
