// The certificate rows of the PKI folder: the server certificates refused and waiting for the
// user's review (rejected/certs), the trusted servers (trusted/certs) and the trusted issuers
// (issuers/certs). A stored certificate belongs to a connection when it is the one that
// connection's server presented.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::trust {

// The certificate a connection's server presented, by its SHA-1 thumbprint ("AB:CD:...").
struct PresentedCertificate {
    std::string connection;
    std::string sha1;
};

// The rows of the three folders under `root`, rejected first, each folder in listing order; files
// that are no certificate are left out. Rejected rows ask for attention.
std::vector<live::CertRow> folder_rows(const std::filesystem::path& root,
                                       std::span<const PresentedCertificate> presented);

}  // namespace opc_ui::trust
