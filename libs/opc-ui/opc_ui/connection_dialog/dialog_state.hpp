// The connection dialog's state while it is open: the form, everything the dialog waits for (a Get
// endpoints answer, a test session, a secret read or write, a file dialog), the problems found by
// validation, the status line and the navigation. Each wait is at most one at a time, is set when
// its step starts and cleared when its answer is taken; dropping the state drops every receiving
// end, and an answer that comes later is lost.
#pragma once

#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/store/profile.hpp>
#include <opc_ui/store/store.hpp>
#include <opc_ui/trust/export_dialog.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/secret.hpp>

#include <opc_engine/ids.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace opc_ui::connection_dialog {

// What the user asked for in this frame; the dialog carries it out after drawing. The numbers are
// shared with `Resume`.
enum class DialogAction : std::uint8_t {
    Save = 0,
    SaveAndConnect = 1,
    AskEndpoints = 2,
    Test = 3,
    Cancel = 5,
    CopyThumbprint = 6,
    ExportCertificate = 7,
    PickEndpoint = 8,
};

// What a Get endpoints answer takes up when it arrives.
enum class Resume : std::uint8_t {
    Save = 0,
    SaveAndConnect = 1,
    Nothing = 2,  // an explicit Get endpoints
    Test = 3,
    PickEndpoint = 5,
    ExplainRefused = 6,  // asked after a failed test
};

// The one status line of the dialog's frame.
struct StatusNone {
    friend bool operator==(const StatusNone&, const StatusNone&) = default;
};
struct StatusBusy {
    std::string text;
    friend bool operator==(const StatusBusy&, const StatusBusy&) = default;
};
struct StatusResult {
    std::string title;
    std::string detail;
    bool ok = false;
    friend bool operator==(const StatusResult&, const StatusResult&) = default;
};
using StatusLine = std::variant<StatusNone, StatusBusy, StatusResult>;

enum class TestPhase : std::uint8_t { None, Running, Closing };

struct TestSession {
    TestPhase phase = TestPhase::None;
    std::chrono::steady_clock::time_point started{};
    std::uint64_t elapsed_ms = 0;
    opc_engine::ConnId conn;
};

// The last test started: a trust decision taken during it is carried into the saved profile when
// the address has not changed since.
struct TestedAddress {
    opc_engine::ConnId conn;
    std::string url;  // as in the tested profile
};

// One write (a value) or delete (none) of the profile's password or key passphrase.
using SecretOp = store::SecretUpdate;

// The saved secrets a test reads when they were not typed; none where nothing is saved or the read
// failed.
struct SavedSecrets {
    std::optional<hvx_core::Secret> password;
    std::optional<hvx_core::Secret> key_passphrase;
};

struct TestSecretWait {
    hvx_core::Receiver<SavedSecrets> reply;
    store::Profile profile;     // the profile to test
    SavedSecrets typed;  // what was typed, kept over the read
};

// A save on its way: the secret job's answer (none when nothing had to be written), the profile, the
// secret operations, the thumbprint trusted during a test of the same address, and whether to
// connect once it is saved. Dropped before its answer is taken, it removes what it wrote that no
// saved profile uses (`given_up`); the reply goes first (members go in reverse order), so the job
// stops before that removal is queued behind it.
struct SaveRequest {
    secrets::JobOnGiveUp given_up;
    std::optional<hvx_core::Receiver<hvx_core::Status>> reply;
    store::Profile profile;
    std::vector<SecretOp> ops;
    std::optional<std::string> thumbprint_sha1;
    bool connect = false;
};

// Why a security choice was refused, shown above the sections.
struct SecurityAdvice {
    std::string title;
    std::string detail;
    friend bool operator==(const SecurityAdvice&, const SecurityAdvice&) = default;
};

struct NewConn {
    Form form;
    TestSession test;
    std::optional<TestedAddress> tested;
    std::vector<opc_engine::ConnId> started_tests;  // registered with the live link, forgotten on close
    std::optional<opc_engine::RequestId> endpoints_request;
    std::optional<hvx_core::Receiver<secrets::Probe>> secret_states_reply;
    std::optional<TestSecretWait> test_secret_reply;
    std::optional<SaveRequest> save_job;
    FormField file_target = FormField::CertPath;  // CertPath or KeyPath
    std::optional<dialogs::file::DialogHandle> file_reply;
    std::optional<SecurityAdvice> security_advice;
    std::vector<FormProblem> problems;
    std::optional<std::string> save_error;
    // A new connection whose save failed is held in memory under this id; the next save replaces it
    // there instead of adding a second copy.
    std::optional<std::string> kept_as;
    std::optional<std::string> note;  // given by the opener
    StatusLine status;
    Section section = Section::General;
    Resume resume = Resume::Nothing;
    std::optional<DialogAction> action;
    bool skip_endpoints_once = false;  // the next save or test goes on without asking for endpoints
    bool endpoints_failed = false;     // the last Get endpoints failed; the save notice says so
    bool untrusted_hint = false;       // the last test failed: the server does not trust us
    bool focus_name = false;           // the General section focuses the name once
    std::optional<std::uint8_t> switch_protocol;  // the protocol kind picked in the protocol row
    std::optional<trust::CertExportState> export_dialog;   // the certificate export, drawn on top

    bool editing() const { return form.editing.has_value(); }
    // The saved profile's id while editing one, nothing for a new connection.
    std::optional<std::string> editing_id() const;

    // A new connection: the defaults in `site` ("Unsorted" when none), nothing pending, the name
    // field to be focused.
    static NewConn open_new(std::optional<std::string> site);
    // A saved profile, with what the secret cache knows of its secrets.
    static NewConn open_edit(const store::Profile& profile, SecretState password, SecretState key_passphrase,
                             Section section, std::optional<std::string> note);
};

}  // namespace opc_ui::connection_dialog
