// The small records that cross the protocol plug-in contract (protocol.hpp). Every record is
// handed over by value; a plug-in keeps no reference into the shell's copies between calls.
#pragma once

#include <halvex/protocol_kind.hpp>

#include <hvx_core/result.hpp>
#include <halvex/tab_key.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halvex {

// The colour a record asks the shell for: a notice's mark, a status item, a toast's accent. Muted
// to Bad are the status colours; the two lit indicators are a dot (Lit in the good colour, LitOther
// in the theme's violet); None leaves the shell's own colour.
enum class Tone : std::uint8_t { Muted = 0, Good = 1, Warning = 2, Bad = 3, Lit = 4, LitOther = 5, None = 255 };

// The sections of the side panel, in the order of the activity stripe.
enum class SideSection : std::uint8_t { Explorer = 0, Browse = 1, Project = 2, Certificates = 3, Recordings = 4, Problems = 5 };

// Link states of a connection summary.
enum class LinkState : std::uint8_t {
    NotConnected = 0,  // also when the engine knows no session for the id
    Connecting = 1,    // or reconnecting
    Connected = 2,
    Serving = 3,  // connected to one of the program's own bench simulators
    Failed = 4,
    FailedOther = 5,  // a second kind of failure, chosen by the protocol
};

// One saved connection as its protocol reports it.
struct ConnectionSummary {
    std::string id;        // the connection's identity across the whole application
    std::string name;      // shown in the explorer, tabs and menus
    std::string initials;  // for the avatar badge
    std::string color;     // the badge colour as the protocol stores it ("#rrggbb")
    std::string site;      // the id of the project site the connection is filed under; may be empty
    bool live_plant = false;  // writes are guarded (they ask for the connection's name)
    bool read_only = false;   // writes are hidden
    ProtocolKind kind = ProtocolKind::Modbus;
    LinkState state = LinkState::NotConnected;

    // The shell tells apart only up (connected or serving) and not up.
    bool up() const { return state == LinkState::Connected || state == LinkState::Serving; }

    bool operator==(const ConnectionSummary&) const = default;
};

// What a plug-in says about one of its open tabs.
struct TabTitle {
    Glyph icon;
    std::string title;
    bool unsaved = false;  // the tab's page holds edits that are not saved yet

    bool operator==(const TabTitle&) const = default;
};

// One line of advice about a connection, shown under its explorer row.
struct ConnectionNotice {
    std::string text;                    // the sentence ("Not connected")
    std::optional<std::string> label;    // a status word, or the caption of the notice's button
    std::optional<std::string> command;  // what the button hands back to the protocol's run_command
    std::string icon;                    // one icon-font glyph
    Tone level = Tone::Muted;            // Muted is neutral

    bool operator==(const ConnectionNotice&) const = default;
};

// One segment of the location path shown in the top bar for the active tab.
struct Crumb {
    std::string label;
    Glyph icon;
    bool is_parent = false;  // every level above the current one
    bool mono = false;       // machine text (an endpoint, a unit, a file name) in the monospace family

    bool operator==(const Crumb&) const = default;
};

// Where choosing a palette entry, a problem or a list row leads.
namespace nav {
// A command for the offering plug-in's run_command ("simulator", "session:bench").
struct Command {
    std::string command;
};
// Shows a side section.
struct Section {
    SideSection section = SideSection::Explorer;
};
// Makes a connection the one the Browse section shows.
struct Browse {
    std::string connection;
};
}  // namespace nav
using NavTarget = std::variant<nav::Command, nav::Section, halvex::OpenTab, nav::Browse>;

// One entry a plug-in offers to the command palette or to a home-page or explorer list.
struct ProtocolAction {
    std::string section;  // the list it belongs to: "Actions", "Discover"
    std::string title;
    std::string detail;  // may be empty
    std::optional<std::string> connection;  // marks the entry with that connection's name and colour
    std::optional<std::string> shortcut;    // shown at the entry's right end
    NavTarget command;
    Glyph icon;
    bool mono = false;  // the title is an identifier, set in the monospace style
};

// An entry of `section` that goes to `target`, for no connection in particular.
ProtocolAction action_entry(std::string section, std::string title, std::string detail, NavTarget target, Glyph icon);

// One item of an explorer section's own menu or header.
struct SectionAction {
    std::string label;
    std::string command;  // for the plug-in's run_command
    Glyph icon;
    bool checked = false;  // a toggle that is on

    bool operator==(const SectionAction&) const = default;
};

// How much an attention item asks for; Info is informational and not counted as a problem.
enum class ProblemLevel : std::uint8_t { Error = 0, Warning = 1, Info = 2 };

// One attention item. Project documents use the same shape: `subject` is the document's group label
// ("Register map", "Watch list", "Topic map"), `title` its title, `detail` its file name, `note` a
// count text, `target` the tab that opens it.
struct ProblemRow {
    std::string connection_id;  // the connection it concerns; empty for none
    std::string subject;        // usually the connection or session name
    std::string title;          // "Connection failed"
    std::string detail;
    std::string note;  // a further remark ("Valid to ...; the TLS handshake fails after that")
    NavTarget target;
    ProblemLevel level = ProblemLevel::Error;
};

// Where a status-bar segment of the active protocol goes (the segment's second style byte).
enum class StatusPlace : std::uint8_t {
    Left = 0,       // after the connection count
    Right = 1,      // after the spacer, at the right
    Text = 2,       // not a segment: its text is the status shown after the connection's name
    LiveLabel = 3,  // not a segment: its text completes "Live plant: "
};

// One item of the status bar.
struct StatusSegment {
    std::string text;                    // "Connecting", "Serving · RTU + TCP"
    std::optional<std::string> command;  // run when the item is clicked; makes it a button
    std::optional<float> min_width;      // the item is hidden while the window is narrower
    Glyph icon;                          // empty for none
    bool mono = false;                   // the text is machine text, in the monospace family
    Tone tone = Tone::None;  // Lit and LitOther make the item a lit indicator
    StatusPlace place = StatusPlace::Left;

    bool operator==(const StatusSegment&) const = default;
};

struct NotationOption {
    std::string id;
    std::string label;

    bool operator==(const NotationOption&) const = default;
};

// A protocol's notation switch ("Address notation": "0", "1", "x").
struct NotationChoice {
    std::vector<NotationOption> options;
    std::string current;  // the id in force
    std::string title;

    bool operator==(const NotationChoice&) const = default;
};

// One frame decoder ("mb-rtu", "Modbus RTU").
struct DecoderInfo {
    std::string id;
    std::string label;

    bool operator==(const DecoderInfo&) const = default;
};

// One built-in sample frame for the decoder page.
struct DecoderSample {
    std::string id;     // "mb-rtu-resp"
    std::string label;  // "RTU response, unit 10 cold room"
    std::vector<std::uint8_t> bytes;

    bool operator==(const DecoderSample&) const = default;
};

// One saved connection for the connections transfer file.
struct ExportEntry {
    std::string id;
    std::string name;
    std::string settings_json;  // the connection's settings as one JSON object

    bool operator==(const ExportEntry&) const = default;
};

// What importing one transfer entry would give.
struct ImportPreview {
    std::string name;                 // compared with the names of the saved connections
    std::string summary;              // one line shown under the name
    std::optional<std::string> note;  // present: the entry needs attention; reported after the import

    bool operator==(const ImportPreview&) const = default;
};

struct ImportOptions {
    // Connection ids handed out earlier in the same import, besides the saved connections.
    std::vector<std::string> taken_ids;
};

// Where a project tag's source is shown: a tab, and a further part for that tab's view.
struct SourceView {
    TabKey tab;
    std::optional<std::string> part;
};

}  // namespace halvex
