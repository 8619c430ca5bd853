// The plug-in's facts in the shell's own frame: the title path, the attention items, the project's
// watch lists and the paste-to-decode check, all read from the snapshot as it stands.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/proto/connection_status.hpp>

namespace opc_ui {

std::vector<halvex::Crumb> OpcPlugin::breadcrumbs(const halvex::TabKey& tab) {
    return proto::title_crumbs(tab, snapshot_.snapshot);
}

std::vector<halvex::ProblemRow> OpcPlugin::problem_rows() { return proto::problem_rows(snapshot_.snapshot); }

std::vector<halvex::ProblemRow> OpcPlugin::project_documents() {
    return proto::watch_documents(snapshot_.snapshot, flows_.watch_lists.summaries());
}

std::optional<std::string> OpcPlugin::detect_frame(std::span<const std::uint8_t> bytes) {
    if (!proto::looks_like_ua_message(bytes)) return std::nullopt;
    return std::string("ua");
}

}  // namespace opc_ui
