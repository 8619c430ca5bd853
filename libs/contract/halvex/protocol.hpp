// The contract through which the shell reaches every protocol plug-in (Modbus, OPC UA, MQTT, and the
// demo that stands in for a protocol that is not in the build): fifty operations, numbered by slot.
//
// Rules every plug-in follows:
// - Every operation is called on the UI thread, inside a frame, and returns without waiting for a
//   network, a device or an engine: slow work becomes an engine command whose result the plug-in
//   reads in a later tick.
// - A connection id or tab key the plug-in does not know yields the operation's empty answer (no
//   tab, no title, false, an empty list), never an error. For a tab, no title makes the shell close it.
// - Failures are reported only through results; the default answers below carry the fixed texts the
//   shell shows as they stand.
// - What the plug-in wants the application to do goes into the host context's request queue
//   (plugin_ctx.hpp); it touches no shell state itself.
// - An exception that escapes an operation is a crash of the program.
//
// Routing: an operation about a connection goes to the plug-in that lists the connection id (the
// registry's id map); one about a tab goes to the plug-in that lists the key's target or, for a key
// without a target, to the plug-in whose kind equals the key's protocol byte; a key with neither is
// one of the application's own tabs ("tags", "decoder").
#pragma once

#include <halvex/gateway_pair.hpp>
#include <halvex/plugin_ctx.hpp>
#include <halvex/project_records.hpp>
#include <halvex/records.hpp>

#include <halvex/compare_values.hpp>
#include <hvx_core/result.hpp>
#include <halvex/tab_key.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel_ui {
class Context;
class Ui;
}  // namespace tessel_ui

namespace halvex {

// The fixed answers of the operations a plug-in need not offer.
inline constexpr std::string_view cannot_write_tag = "this protocol cannot write a tag";
inline constexpr std::string_view cannot_import = "this protocol cannot import connections";
inline constexpr std::string_view cannot_type_address = "addresses of this protocol cannot be typed";
inline constexpr std::string_view cannot_move = "this protocol cannot move its connections";

class Protocol {
public:
    virtual ~Protocol() = default;

    // 0. The protocol; also the plug-in's place in the registry.
    virtual ProtocolKind kind() const = 0;
    // 1. The protocol's glyph in the protocol picker: U+E038 Modbus, U+E156 OPC UA, U+E404 MQTT.
    virtual Glyph icon() const = 0;
    // 2. One line for the protocol picker ("RTU, TCP and RTU over TCP").
    virtual std::string_view blurb() const = 0;
    // 3. The saved connections in the plug-in's order. Asked by every merge of the registry.
    virtual std::vector<ConnectionSummary> connections() = 0;
    // 4. First thing every frame, every plug-in in registry order. The plug-in may keep the toolkit's
    // repaint handle to wake the window from its engine, never the context itself.
    virtual void tick(PluginCtx& ctx, tessel_ui::Context& toolkit) = 0;
    // 5. Advice shown under the connection's explorer row.
    virtual std::vector<ConnectionNotice> connection_notices(std::string_view id) = 0;
    // 6. Draws the connection's child rows in the explorer.
    virtual void explorer_rows(PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) = 0;
    // 7. The child rows that match the explorer's search text.
    virtual void explorer_rows_filtered(PluginCtx& ctx, std::string_view id, std::string_view /*filter*/,
                                        tessel_ui::Ui& ui) {
        explorer_rows(ctx, id, ui);
    }
    // 8. One of the connection's items contains the search text.
    virtual bool connection_matches(std::string_view /*id*/, std::string_view /*filter*/) { return false; }
    // 9. The connection counts as open although it is not up.
    virtual bool has_connection(std::string_view /*id*/) { return false; }
    // 10. Adds the plug-in's items to an open connection menu; the shell adds "Move to site" after.
    virtual void connection_menu(PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) = 0;
    // 11. The tab to open when the connection is activated.
    virtual std::optional<TabKey> default_item(std::string_view id) = 0;
    // 12. Icon and title of an open tab; none makes the shell close the tab.
    virtual std::optional<TabTitle> tab_title(const TabKey& tab) = 0;
    // 13. Draws the page of the active tab.
    virtual void show_tab(PluginCtx& ctx, const TabKey& tab, tessel_ui::Ui& ui) = 0;
    // 14. Once for every closed tab, so that the plug-in drops that view's state.
    virtual void tab_closed(const TabKey& /*tab*/) {}
    // 15. The plug-in's dialogs, every frame.
    virtual void show_dialogs(PluginCtx& ctx, tessel_ui::Ui& ui) = 0;
    // 16. A command carried by one of the plug-in's notices, section items, status segments or actions.
    virtual void run_command(PluginCtx& ctx, std::string_view command) = 0;
    // 17. Attention items; `ProblemLevel::Info` rows are listed but not counted as problems.
    virtual std::vector<ProblemRow> problem_rows() = 0;
    // 18. The location path of a tab, outermost first.
    virtual std::vector<Crumb> breadcrumbs(const TabKey& tab) = 0;
    // 19. The status bar for the active tab of this plug-in; `active` is that tab's connection.
    virtual std::vector<StatusSegment> status_bar(const ConnectionSummary* active, const TabKey& tab) = 0;
    // 20. The notation switch; none when the protocol has no notations.
    virtual std::optional<NotationChoice> notation_options() = 0;
    // 21. Applies a notation option and saves the setting.
    virtual void set_notation(std::string_view option_id) = 0;
    // 22. Palette entries; the palette takes those of the section "Actions".
    virtual std::vector<ProtocolAction> actions() = 0;
    // 23. The connection is live (live badges, browsing).
    virtual bool is_connected(std::string_view /*id*/) { return false; }
    // 24. Draws the Browse section for the connection (address space, topic levels).
    virtual void browse_panel(PluginCtx& /*ctx*/, std::string_view /*id*/, tessel_ui::Ui& /*ui*/) {}
    // 25. Items of a side section's header: Browse (with its connection), Project, Certificates.
    virtual std::vector<SectionAction> section_actions(SideSection /*section*/,
                                                       std::optional<std::string_view> /*id*/) {
        return {};
    }
    // 26. The protocol's project documents (register maps, watch lists, topic maps).
    virtual std::vector<ProblemRow> project_documents() = 0;
    // 27. Draws the protocol's part of the Certificates page.
    virtual void certificates_section(PluginCtx& /*ctx*/, tessel_ui::Ui& /*ui*/) {}
    // 28. The rows of the Recordings section ("recording:" entries).
    virtual std::vector<ProtocolAction> recording_rows() = 0;
    // 29. Opens the connection dialog: editing the saved connection of that id, or a new one when there
    // is no id or the id is unknown.
    virtual void open_connection(PluginCtx& ctx, std::optional<std::string_view> id) = 0;
    // 30. Opens the dialog for a new connection in a site (an id no site has is taken as its name).
    virtual void open_in_site(PluginCtx& ctx, std::string_view /*site_id*/) { open_connection(ctx, std::nullopt); }
    // 31. Files a saved connection under another site; on success the shell merges the lists again.
    virtual hvx_core::Status move_connection(PluginCtx& /*ctx*/, std::string_view /*id*/,
                                             std::string_view /*site_id*/) {
        return hvx_core::fail(std::string(cannot_move));
    }
    // 32. The saved connections for the connections transfer file.
    virtual std::vector<ExportEntry> export_connections() { return {}; }
    // 33. What importing one transfer entry (one JSON object as text) would give; changes nothing.
    virtual hvx_core::Result<ImportPreview> check_import(std::string_view /*entry_json*/) {
        return hvx_core::fail(std::string(cannot_import));
    }
    // 34. Imports one transfer entry as a new saved connection; gives the new connection's id.
    virtual hvx_core::Result<std::string> import_connection(PluginCtx& /*ctx*/, std::string_view /*entry_json*/,
                                                            const ImportOptions& /*options*/) {
        return hvx_core::fail(std::string(cannot_import));
    }
    // 35. Starts the protocol's bench simulator (home page).
    virtual std::optional<ProtocolAction> simulator_action() { return std::nullopt; }
    // 36. Starts discovery (serial ports, servers, brokers).
    virtual std::optional<ProtocolAction> discover_action() = 0;
    // 37. The protocol's frame decoders.
    virtual std::vector<DecoderInfo> decoders() = 0;
    // 38. Built-in sample frames for the decoder page.
    virtual std::vector<DecoderSample> decoder_samples() = 0;
    // 39. The decoder that fits pasted bytes; asked in registry order, the first answer wins.
    virtual std::optional<std::string> detect_frame(std::span<const std::uint8_t> bytes) = 0;
    // 40. Draws the decoded frame, including the report when the bytes do not decode.
    virtual void decode_view(PluginCtx& ctx, std::span<const std::uint8_t> bytes, std::string_view decoder_id,
                             tessel_ui::Ui& ui) = 0;
    // 41. The tag's current reading, or why there is none (shown as the tag's offline text; an empty
    // text means the protocol has no value for it yet). Asked only while the tag's connection is up.
    virtual hvx_core::Result<halvex::Reading> read_tag(const project::ProjectTag& tag) = 0;
    // 42. The tag's address as the user reads it, in the current notation; empty when it has none.
    virtual std::string address_text(const project::ProjectTag& tag) = 0;
    // 43. Ready-made tags for the connection's addressable items (the tag editor's list).
    virtual std::vector<project::ProjectTag> address_candidates(std::string_view /*id*/) { return {}; }
    // 44. An address typed for one of the protocol's connections, as a tag of that connection. The
    // connection is part of the question: a unit or node means nothing without the connection it is on.
    virtual hvx_core::Result<project::ProjectTag> parse_address(PluginCtx& /*ctx*/, std::string_view /*connection_id*/,
                                                                std::string_view /*text*/) {
        return hvx_core::fail(std::string(cannot_type_address));
    }
    // 45. The view that shows the tag's source; none when it cannot be shown.
    virtual std::optional<SourceView> describe_address(const project::ProjectTag& /*tag*/) { return std::nullopt; }
    // 46. Writes a value to the tag's address.
    virtual hvx_core::Status write_tag(PluginCtx& /*ctx*/, const project::ProjectTag& /*tag*/,
                                       const halvex::TagValue& /*value*/) {
        return hvx_core::fail(std::string(cannot_write_tag));
    }
    // 47. Reads or writes any address ("Read or write a Modbus address…").
    virtual std::optional<ProtocolAction> address_action() { return std::nullopt; }
    // 48. The gateway pair checks that concern this plug-in's connections (possibly none).
    virtual void check_gateway_pairs(std::span<const GatewayPairRow> /*rows*/) {}
    // 49. Once at exit, in registry order: save what is pending and stop the engine. Nothing is called
    // afterwards.
    virtual void shutdown() {}
    // 50. Whether the plug-in holds edits the user has not saved, in an open tab or kept after its tab
    // closed; the shell asks before closing the window while one does.
    virtual bool has_unsaved_edits() { return false; }
};

}  // namespace halvex
