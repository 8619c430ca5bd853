// Plug-ins and a registry for the side panel's tests: mock plug-ins whose item search and open
// state follow plain fields, so a test says which connections match which text.
#pragma once

#include <halvex_testing/mock_protocol.hpp>

#include "registry/registry.hpp"

#include <tessel_ui/widgets/text_blocks.hpp>

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace halvex_test {

class FakeProtocol : public testing::NiceMock<MockProtocol> {
public:
    using NiceMock<MockProtocol>::NiceMock;

    bool connection_matches(std::string_view id, std::string_view filter) override {
        asked_matches.emplace_back(id);
        auto it = items.find(std::string(id));
        if (it == items.end()) return false;
        for (const auto& item : it->second)
            if (item.find(filter) != std::string::npos) return true;
        return false;
    }
    bool has_connection(std::string_view id) override { return open.contains(std::string(id)); }
    void explorer_rows(PluginCtx&, std::string_view id, tessel_ui::Ui&) override { drawn_rows.emplace_back(id); }
    void explorer_rows_filtered(PluginCtx&, std::string_view id, std::string_view filter,
                                tessel_ui::Ui&) override {
        drawn_filtered.emplace_back(std::string(id) + "?" + std::string(filter));
    }

    std::vector<SectionAction> section_actions(SideSection section, std::optional<std::string_view> id) override {
        asked_places.push_back(std::to_string(std::to_underlying(section)) + (id ? ":" + std::string(*id) : std::string()));
        return places[section];
    }
    bool is_connected(std::string_view id) override { return browsable.contains(std::string(id)); }
    void browse_panel(PluginCtx&, std::string_view id, tessel_ui::Ui&) override { browsed.emplace_back(id); }
    void certificates_section(PluginCtx&, tessel_ui::Ui& ui) override {
        if (certificate_rows) tessel_ui::widgets::muted_note(ui, "A certificate");
    }

    std::map<std::string, std::vector<std::string>> items;  // connection id -> lower-case item texts
    std::set<std::string> open;                             // ids counted as open while not up
    std::map<SideSection, std::vector<SectionAction>> places;  // place -> header buttons
    std::set<std::string> browsable;                           // ids is_connected answers for
    bool certificate_rows = false;
    std::vector<std::string> asked_places;
    std::vector<std::string> browsed;
    std::vector<std::string> asked_matches;
    std::vector<std::string> drawn_rows;
    std::vector<std::string> drawn_filtered;
};

// A registry over fake plug-ins of the given kinds, each listing its connections; `fakes` points
// at the plug-ins the registry owns.
struct FakeRegistry {
    explicit FakeRegistry(std::vector<std::pair<ProtocolKind, std::vector<ConnectionSummary>>> plugins) {
        std::vector<PluginEntry> entries;
        for (auto& [kind, listed] : plugins) {
            auto plugin = std::make_unique<FakeProtocol>(kind, std::move(listed));
            fakes.push_back(plugin.get());
            entries.push_back(PluginEntry{std::move(plugin), false});
        }
        registry = Registry::from_entries(std::move(entries));
    }
    Registry registry;
    std::vector<FakeProtocol*> fakes;
};

inline ConnectionSummary named(std::string id, std::string name, std::string site, ProtocolKind kind,
                               LinkState state = LinkState::NotConnected) {
    ConnectionSummary s = summary(std::move(id), kind, state, std::move(site));
    s.name = std::move(name);
    return s;
}

}  // namespace halvex_test
