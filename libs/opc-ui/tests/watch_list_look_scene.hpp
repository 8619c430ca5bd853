// The watch-list page for the views look: a list made on another server, opened on a plant where
// two of its five items do not resolve, with live values of the subscription made from it; and a
// file that does not parse.
#pragma once

#include <opc_ui/watch_list/page.hpp>

#include <opc_core/watchlist/yaml.hpp>

#include <tessel_ui/ui.hpp>

#include <memory>
#include <string>
#include <vector>

namespace opc_ui_test {

// Holds all the page reads, because the document and context given to watch_page point into these
// members. Call reset() before draw(): until then the snapshot has no connection, and draw() takes
// the address of the first one.
struct WatchListLookScene {
    static constexpr const char* path = "/plant/boiler.uawatch.yaml";
    // Three items use the alias `plant`, whose URI the server knows. `lab` is declared but its URI
    // is not in the server's array, and `spare` is not declared at all, so those two stay
    // unresolved.
    std::string text =
        "# Halvex watch list. NodeIds are stored by namespace URI, never by index.\n"
        "version: 1\n"
        "server:\n"
        "  applicationUri: urn:boiler:old-server\n"
        "namespaces:\n"
        "  plant: urn:boiler:plant\n"
        "  lab: urn:boiler:lab\n"
        "subscription:\n"
        "  name: Boiler\n"
        "  publishingInterval: 500ms\n"
        "items:\n"
        "  - node: plant:s=Flow.T1\n"
        "    label: Flow temperature\n"
        "  - node: plant:s=Burner.On\n"
        "    label: Burner running\n"
        "  - node: plant:s=Return.T2\n"
        "  - node: lab:s=Sample.Ph\n"
        "    label: Sample pH\n"
        "  - node: spare:i=7\n"
        "    deadband: { percent: 2 }\n";
    // The `[` opens a sequence that is never closed, so reading this text gives the error message
    // the failure page shows.
    std::string broken = "version: 1\nitems: [\n  - node: plant:s=Flow.T1\n";
    opc_core::watchlist::WatchList list;
    std::string error;
    opc_ui::live::Snapshot snapshot;
    opc_ui::watch_list::WatchLinks links;
    opc_ui::watch_list::Resolution summary;
    std::vector<opc_ui::action::UiAction> actions;
    bool invalid = false;

    // Both texts are read whatever the flag says; `parse_failure` only chooses which document
    // draw() shows. The actions of the run before are cleared, and the snapshot, links and summary
    // are built anew.
    void reset(bool parse_failure) {
        invalid = parse_failure;
        actions.clear();
        if (auto read = opc_core::watchlist::yaml::read_watch_list(text)) list = std::move(*read);
        if (auto read = opc_core::watchlist::yaml::read_watch_list(broken); !read) error = read.error().message();
        opc_ui::live::ConnSnapshot conn;
        conn.id = "boiler";
        conn.name = "Boiler house";
        conn.is_connected = true;
        // Entry 2 is the plant namespace, which is why item() builds its node ids with namespace
        // 2. Entry 1 differs from the applicationUri in the text, which makes the list one from
        // another server.
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:boiler:server", "urn:boiler:plant"});
        opc_ui::items::SubscriptionRow sub;
        sub.name = "Boiler";
        sub.sub_id = opc_engine::SubId{4};
        // The three rows are the items that resolve, under the same identifiers as in the text, so
        // live values can be matched to them. The third has a nonzero status, unlike the first
        // two.
        sub.items.push_back({item("Flow.T1", opc_core::Variant{71.25}, 0, "°C")});
        sub.items.push_back({item("Burner.On", opc_core::Variant{true}, 0, "")});
        sub.items.push_back({item("Return.T2", opc_core::Variant{40.5}, 0x40000000u, "°C")});
        conn.subscriptions.push_back(std::move(sub));
        snapshot.connections = {std::move(conn)};
        // Ties the file to the subscription by connection id and SubId, so both must equal the
        // values set above.
        links = {{{"boiler", opc_engine::SubId{4}}, path}};
        // Reads the connection from the snapshot, since `conn` has been moved from by now.
        summary = opc_ui::watch_list::resolution_for(list, snapshot.connections[0]);
    }
    static opc_ui::items::SnapshotItem item(const std::string& name, opc_core::Variant value, std::uint32_t status,
                                           std::string unit) {
        auto row = std::make_shared<opc_ui::items::ItemRow>();
        row->node = opc_core::NodeId{2, opc_core::Identifier{name}};
        row->value = opc_core::Value{std::move(value)};
        row->status = status;
        row->units = std::move(unit);
        row->decimals = 2;
        return {row};
    }
    void draw(tessel_ui::Ui& ui) {
        // A failed parse has an error text but neither list nor summary, so both pointers are
        // null; a good one has both and an empty error.
        const opc_ui::watch_list::WatchDoc doc =
            invalid ? opc_ui::watch_list::WatchDoc{path, broken, nullptr, error, nullptr}
                    : opc_ui::watch_list::WatchDoc{path, text, &list, {}, &summary};
        opc_ui::watch_list::watch_page(ui, doc, {&snapshot, &links, &snapshot.connections[0], &actions});
    }
};

}  // namespace opc_ui_test
