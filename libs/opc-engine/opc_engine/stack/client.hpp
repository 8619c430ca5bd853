// The OPC UA stack's client as the engine builds it: its settings from the engine's client
// identity, its private working folder (the PKI folder the stack checks server certificates
// against), and GetEndpoints within 15 s.
#pragma once

#include <opc_engine/engine/settings.hpp>
#include <opc_engine/stack/setup_failure.hpp>

#include <ua/client/session.hpp>
#include <ua/wire/services.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace opc_engine::stack {

inline constexpr const char* product_uri = "urn:opc-engine.halvex:halvex";
inline constexpr std::chrono::seconds get_endpoints_limit{15};

// The stack's settings for a client of `identity` whose PKI folder is `pki_dir`; everything else
// keeps the stack's defaults.
ua::client::SessionOptions client_settings(const pki::ClientIdentity& identity, const std::filesystem::path& pki_dir);

// "invalid client configuration: {findings joined by "; "}" with Bad_ConfigurationError.
SetupFailure config_error(const std::vector<std::string>& findings);

// The own certificate and key of `identity`, or the findings about them as `config_error`.
SetupResult<std::shared_ptr<const ua::pki::Identity>> load_own_identity(const pki::ClientIdentity& identity);

// A client's private folder in the temporary folder (TMPDIR, else /tmp), with "trusted" and
// "rejected": owner-only, and never one that already exists, so no other user can plant a
// certificate the client would trust. Removed with everything in it when the last owner lets go,
// unless released.
class WorkingFolder {
public:
    static SetupResult<std::shared_ptr<WorkingFolder>> make();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    explicit WorkingFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// The name of the next folder: "opc-tessel-stack-{pid}-{counter}-{nanoseconds}".
std::string next_working_folder_name();

// GetEndpoints for `url` over a channel with policy and mode None, at most 15 s (`limit`).
asio::awaitable<SetupResult<std::vector<ua::wire::EndpointDescription>>> fetch_endpoints(
    pki::ClientIdentity identity, std::filesystem::path pki_dir, std::string url,
    std::chrono::milliseconds limit = get_endpoints_limit);

}  // namespace opc_engine::stack
