// The engine's PKI folder: "pki" in the base folder, or, in a run without a configuration folder,
// a fresh owner-only folder in the temporary folder that the engine removes when it ends. The
// temporary one is made by mkdtemp ("opc-tessel-pki-<pid>-<sequence>-" and a random suffix), so a
// folder another local user made in advance under a name they could guess is never taken over.
//
// The certificate rows of the PKI folder: the server certificates refused and waiting for the
// user's review (rejected/certs), the trusted servers (trusted/certs) and the trusted issuers
// (issuers/certs). A stored certificate belongs to a connection when it is the one that
// connection's server presented.
//
// The certificates section's folder rows kept current: they are read again by a job whenever the
// trust state of a connection moves (a certificate waits for review, is trusted, rejected or its
// rejection forgotten) and once at start. The engine writes and removes the PKI files before it
// records the new state, so a read started on the change finds the folders as they now are.
// The trust marks are looked at only when the snapshot's change stamp moved: every change of the
// engine's state or of the live entries moves it, so a frame that changed nothing takes no lock
// and copies nothing here.
#pragma once

#include <opc_ui/job/spawn.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <hvx_core/channel.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::trust {

inline constexpr std::string_view temporary_pki_prefix = "opc-tessel-pki-";

struct PkiFolder {
    std::filesystem::path root;
    bool temporary = false;              // made for this run: the engine removes it at its end
    std::optional<std::string> error;    // the folder could not be made: no own certificate
};

// "pki" in the plug-in's base folder; without one a new folder in `temporary`, whose sequence number
// is process-wide and counts every temporary folder asked for, from 0.
PkiFolder pki_folder(const std::optional<std::filesystem::path>& base, const std::filesystem::path& temporary);

// The certificate a connection's server presented, by its SHA-1 thumbprint ("AB:CD:...").
struct PresentedCertificate {
    std::string connection;
    std::string sha1;
};

// The rows of the three folders under `root`, rejected first, each folder in listing order; files
// that are no certificate are left out. Rejected rows ask for attention.
std::vector<live::CertRow> folder_rows(const std::filesystem::path& root,
                                       std::span<const PresentedCertificate> presented);

using CertificateRows = std::vector<live::CertRow>;

// The thread's name: the certificate folders are read apart from the files the user opens.
inline constexpr std::string_view certificate_rows_thread = "opc-cert-rows";

// Starts one "opc-cert-rows" thread that sends the folder rows under `root`, each tied to the
// connection whose server presented it: reading and parsing every certificate file is file work the
// frame must not wait for. When no thread starts, the receiver reports a closed channel.
hvx_core::Receiver<CertificateRows> read_certificate_rows(const job::ThreadStarter& start, std::function<void()> wake,
                                                          std::filesystem::path root,
                                                          std::vector<PresentedCertificate> presented);

// Where one connection stands with its server's certificate.
enum class TrustPhase : std::uint8_t { NothingToDecide = 0, AwaitingReview = 1, Rejected = 2 };

struct TrustMark {
    std::string connection;
    TrustPhase phase = TrustPhase::NothingToDecide;
    std::string sha1;  // of the certificate its server presented; empty: none yet
    friend bool operator==(const TrustMark&, const TrustMark&) = default;
};

struct CertificateRowsState {
    std::filesystem::path root;  // the PKI folder; empty: none, nothing is read
    std::optional<hvx_core::Receiver<trust::CertificateRows>> pending;
    std::optional<std::vector<TrustMark>> read_for;  // the marks the last read started on
    std::optional<std::uint64_t> looked_at;          // the change stamp the marks were last read at
    trust::CertificateRows rows;                       // the last rows read
};

// The marks of every connection the engine knows, in live-entry order; none without an engine.
std::vector<TrustMark> trust_marks(const live::EngineView& live);

// Takes a finished read; then, when `stamp` (the change stamp of this frame's snapshot) is not the
// one the marks were last read at, reads them and starts the next read when they moved since the
// last start (or none started yet). One read at a time. True when new rows arrived.
bool certificate_rows_step(CertificateRowsState& state, const live::EngineView& live, std::uint64_t stamp,
                           const job::ThreadStarter& start, const std::function<void()>& wake);

}  // namespace opc_ui::trust
