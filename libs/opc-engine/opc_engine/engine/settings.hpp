// The engine settings: built once at the start and shared by the dispatch and every connection.
#pragma once

#include <opc_engine/pki/cert_summary.hpp>
#include <opc_engine/recording/limits.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace opc_engine::engine {

// The same for every connection.
struct Limits {
    std::chrono::seconds publish_window{60};
    std::size_t trace_entries = 5'000;
    std::size_t trace_bytes = 64 * 1024 * 1024;
    std::size_t publish_window_entries = 10'000;
    std::uint64_t recording_max_bytes = recording::default_max_recording_bytes;  // 0: no limit
};

struct EngineSettings {
    std::string application_name = "Halvex 0.2.0";
    std::string application_uri;          // in use: the own certificate's, else the default
    std::string default_application_uri;  // "urn:{host}:halvex"
    std::string host_name;
    std::filesystem::path pki_root;
    Limits limits;

    // Server certificates the user trusted for this run (SHA-256 thumbprints as CertSummary writes
    // them), under their own lock.
    std::mutex session_trust_mutex;
    std::set<std::string> session_trust;
    // Certificates trusted permanently during a test connection, by their SHA-1 thumbprint in 40
    // upper-case hex digits, until PersistTestTrust saves them; under their own lock.
    std::mutex test_trusted_mutex;
    std::map<std::string, pki::Bytes> test_trusted;
};

// The machine's node name, else "localhost".
std::string local_host_name();

// Settings for the PKI root: the application URI from the host name.
void fill_identity(EngineSettings& settings, std::filesystem::path pki_root);

}  // namespace opc_engine::engine

namespace opc_engine::pki {

// Who the client is: its names and where its own certificate and key lie under the PKI root.
struct ClientIdentity {
    std::string application_name;
    std::string application_uri;
    std::filesystem::path certificate_path;  // own/cert.der
    std::filesystem::path key_path;          // own/private/key.pem
};

ClientIdentity client_identity(const engine::EngineSettings& settings);

}  // namespace opc_engine::pki
