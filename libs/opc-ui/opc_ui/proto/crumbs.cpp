#include <opc_ui/proto/crumbs.hpp>

#include <opc_ui/proto/view_icon.hpp>
#include <opc_ui/proto/view_key.hpp>
#include <opc_ui/proto/view_title.hpp>
#include <opc_ui/texts.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/byte_order.hpp>

#include <algorithm>
#include <array>
#include <string_view>

namespace opc_ui::proto {

namespace {

// A crumb that names a thing (a connection, a node, a file) rather than a page.
halvex::Crumb thing(std::string label, halvex::Glyph icon) { return {std::move(label), icon, true, true}; }

ViewKey notice_view(const live::NoticeTarget& target) {
    if (target.sub) return ViewKey::Items{target.conn_id, *target.sub};
    return ViewKey::Server{target.conn_id};
}

halvex::ProblemLevel problem_level(live::Severity severity) {
    switch (severity) {
    case live::Severity::Error: return halvex::ProblemLevel::Error;
    case live::Severity::Warning: return halvex::ProblemLevel::Warning;
    case live::Severity::Information: return halvex::ProblemLevel::Info;
    }
    return halvex::ProblemLevel::Info;
}

}  // namespace

std::vector<halvex::Crumb> title_crumbs(const halvex::TabKey& tab, const live::Snapshot& snapshot) {
    const auto key = parse_view_key(tab);
    if (!key) return {};
    std::vector<halvex::Crumb> out;
    const std::string* conn = key->connection();
    if (const live::ConnSnapshot* row = conn ? snapshot.connection(*conn) : nullptr)
        out.push_back(thing(endpoint_label(row->host, row->port), tessel_ui::icons::globe));
    if (const auto* node = key->as<ViewKey::Node>()) out.push_back(thing(node->node, tessel_ui::icons::tag));
    else if (key->as<ViewKey::Watch>()) out.push_back(thing(view_title(*key, snapshot.connections), tessel_ui::icons::file_json));
    else if (!key->as<ViewKey::Server>()) out.push_back({view_title(*key, snapshot.connections), view_icon(*key), false, false});
    return out;
}

std::vector<halvex::ProblemRow> problem_rows(const live::Snapshot& snapshot) {
    std::vector<halvex::ProblemRow> out;
    for (const live::ConnNotice& notice : snapshot.notices) {
        halvex::ProblemRow row;
        row.connection_id = notice.conn_id;
        row.subject = notice.subject;
        row.title = notice.title;
        row.detail = notice.detail;
        row.target = halvex::OpenTab{view_key(notice_view(notice.target))};
        row.level = problem_level(notice.severity);
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<halvex::ProblemRow> watch_documents(const live::Snapshot& snapshot,
                                                const std::map<std::string, watch_list::Resolution>& summaries) {
    std::vector<halvex::ProblemRow> out;
    for (const live::WatchListRow& list : snapshot.watch_lists) {
        halvex::ProblemRow row;
        row.subject = "Watch list";
        row.title = list.title;
        if (const auto found = summaries.find(list.path); found != summaries.end()) {
            row.connection_id = found->second.connection;
            const live::ConnSnapshot* conn = snapshot.connection(row.connection_id);
            row.detail = conn ? conn->name : row.connection_id;
        }
        row.note = std::to_string(list.entries);
        row.target = halvex::OpenTab{view_key(ViewKey::Watch{list.path})};
        row.level = halvex::ProblemLevel::Info;
        out.push_back(std::move(row));
    }
    return out;
}

bool looks_like_ua_message(std::span<const std::uint8_t> bytes) {
    constexpr std::array<std::string_view, 7> types{"HEL", "ACK", "ERR", "RHE", "OPN", "MSG", "CLO"};
    if (bytes.size() < 8) return false;
    const std::string_view type(reinterpret_cast<const char*>(bytes.data()), 3);
    if (std::find(types.begin(), types.end(), type) == types.end()) return false;
    if (bytes[3] != 'A' && bytes[3] != 'C' && bytes[3] != 'F') return false;
    const std::uint32_t size = hvx_core::le32(bytes, 4);
    return size >= 8 && size <= bytes.size();
}

}  // namespace opc_ui::proto
