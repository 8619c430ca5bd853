// The new/edit Modbus connection dialog: everything an open dialog knows between two frames (the
// edited form, the section shown, the check messages, the ports found and the answers its workers
// still owe), the checks over its form, and the window that the dialog layer draws each frame.
// Dropping the dialog drops its receivers: a scan, file chooser or test that answers late is lost.
#pragma once

#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/plugin/files.hpp>
#include <mb_ui/connection_dialog/serial_ports.hpp>

#include <mb_engine/profile.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>

#include <tessel_ui/context.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mb_ui::plugin {
struct ViewCtx;
}

namespace mb_ui::connection_dialog {

// The sections of the dialog, in the order of its side column.
enum class Section : std::uint8_t { General = 0, Endpoint = 1, SshTunnel = 2, Safety = 3, Advanced = 4 };

// The field a check message stands under.
enum class FieldId : std::uint8_t {
    Name = 0, Host, Port, Unit, MaxPerRead, SshHost, SshPort, SshUser, SshPassword, SshKeyPath
};

struct FieldMessage {
    FieldId field = FieldId::Name;
    std::string_view text;  // always a literal of the program
    friend bool operator==(const FieldMessage&, const FieldMessage&) = default;
};

// The section that holds a field.
Section section_of(FieldId field);

// The checks over the typed form, in the order they run: the name; for Modbus TCP and RTU over
// TCP the host, the port and (with the tunnel on) the SSH fields; the unit of a new connection;
// the largest read. At most one message per field; an empty list lets the form be tested or saved.
std::vector<FieldMessage> check_form(const ConnectionForm& form);

// The test connection: idle, running (its answer and the progress label) or done.
struct TestRun {
    struct Idle {};
    struct Running {
        hvx_core::Receiver<TestOutcome> reply;
        std::string label;
    };
    struct Done {
        TestOutcome outcome;
    };
    std::variant<Idle, Running, Done> state;
};

// One secret-store operation of a save: store the typed text, or remove the entry.
struct SecretOp {
    bool save = false;
    bool passphrase = false;  // the key passphrase entry, else the password entry
    friend bool operator==(const SecretOp&, const SecretOp&) = default;
};

// A save under way: what the press decided, kept until the secrets worker answers for the typed SSH
// secrets (nothing, or the store's error text), then until the list's write ended. The desktop
// keyring may wait for its unlock prompt for as long as the user takes, so the window polls the
// worker; the write's end wakes the window itself.
struct PendingSave {
    hvx_core::Receiver<std::optional<std::string>> reply;
    mb_engine::ConnectionProfile profile;
    std::vector<SecretOp> undo;  // removes what the worker writes, for a new connection that then fails to store
    bool connect = false;
    bool refused = false;  // a serial port whose opening was refused for permission
    std::optional<hvx_core::Receiver<hvx_core::Status>> written{};  // set once the profile went to the store
};

struct NewConnDialog {
    std::optional<hvx_core::Receiver<PortScanReply>> port_scan;
    std::optional<plugin::files::DialogHandle> key_file_dialog;
    std::vector<FieldMessage> messages;
    std::vector<SerialPortEntry> ports;
    std::optional<std::string> scan_error;
    std::optional<std::string> save_error;
    TestRun test;
    std::optional<PendingSave> saving;  // the buttons wait and the dialog stays open meanwhile
    // The bastion fingerprint the user accepted after a test showed it; the next test pins it.
    std::optional<NewHostKey> accepted_key;
    ConnectionForm form;
    bool scanned = false;
    bool announce_scan = false;
    bool focus_name = true;
    Section section = Section::General;

    // A dialog on `form`: the Name field takes the focus for a new connection; a form that asks for
    // a port scan opens on the serial port page, whose first visit scans.
    static NewConnDialog open(ConnectionForm form);
};

// One row of the side column.
struct SectionTab {
    Section section = Section::General;
    std::string_view label;
    std::string_view glyph;
    std::string subtitle;  // empty: none
};
// The tabs for the form as it stands: four, or five with "SSH tunnel" for the TCP transports.
std::vector<SectionTab> section_tabs(const ConnectionForm& form);
// Whether a message stands under a field of `section`.
bool section_has_message(const NewConnDialog& dialog, Section section);

// Starts the serial-port scan on a detached "mb-port-scan" thread; `spawn` starts the thread (tests
// hand in their own) and returns false, with the system's text in `error`, when it could not.
using ScanSpawner = std::function<bool(std::function<void()> body, std::string& error)>;
ScanSpawner default_scan_spawner();
void start_port_scan(NewConnDialog& dialog, const ScanSpawner& spawn = default_scan_spawner());

// What a frame's worker answers asked of the plug-in: a toast to show, and whether to paint again.
struct WorkerPoll {
    std::optional<std::array<std::string, 3>> toast;  // title, body, glyph
    bool pending = false;  // a scan or a test still owes its answer
};
// Collects the answers of the dialog's workers without waiting and starts the first port scan
// when the serial port page is shown for the first time.
WorkerPoll poll_workers(NewConnDialog& dialog, const ScanSpawner& spawn = default_scan_spawner());

// One frame of the dialog window; false when it closes.
bool show_new_conn(tessel_ui::Context& ctx, NewConnDialog& dialog, plugin::ViewCtx& view);

}  // namespace mb_ui::connection_dialog
