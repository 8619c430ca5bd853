// The short summary of a certificate that the connection rows, the certificate review and the
// trust dialogs show: names, URI, host names and addresses, the validity dates, the key, the
// signature algorithm and the thumbprints.
#pragma once

#include <opc_engine/pki/cert_summary.hpp>
#include <opc_engine/wall_time.hpp>

#include <string>
#include <vector>

namespace opc_ui::live::trust_api {

struct CertSummary {
    std::string subject;
    std::string issuer;
    std::string san_uri;  // empty when the certificate names no URI
    std::vector<std::string> dns_names;
    std::vector<std::string> ip_addresses;
    std::string valid_from;  // YYYY-MM-DD
    std::string valid_to;
    std::string key;  // "RSA 2048", or "not RSA"
    std::string signature_algorithm;
    std::string sha1;
    std::string sha256;
    bool self_signed = false;
    friend bool operator==(const CertSummary&, const CertSummary&) = default;
};

// The UTC date of an instant as YYYY-MM-DD; instants before 1970 give 1970-01-01.
std::string date_text(const opc_engine::WallTime& instant);

CertSummary cert_summary(const opc_engine::pki::CertSummary& certificate);

}  // namespace opc_ui::live::trust_api
