// The register maps as the explorer's project section lists them, next to the other protocols'
// documents: grouped under "Register map", each opening the map's tab.
#include <mb_ui/explorer/rows.hpp>
#include <mb_ui/proto/tab_key.hpp>

#include <algorithm>

namespace mb_ui::explorer {

std::vector<halvex::ProblemRow> map_documents(const MapsByFile& maps, const std::vector<mb_engine::ConnectionProfile>& saved) {
    std::vector<halvex::ProblemRow> out;
    out.reserve(maps.size());
    for (const auto& [file, entry] : maps) {
        halvex::ProblemRow row;
        row.subject = "Register map";
        row.detail = file;
        if (const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&entry); map && *map) {
            row.title = (*map)->title;
            row.note = std::to_string((*map)->registers.size());
        } else {
            row.title = "does not parse";
        }
        for (const auto& connection : saved) {
            const bool uses = std::any_of(connection.devices.begin(), connection.devices.end(),
                                          [&](const auto& device) { return device.map_file == file; });
            if (uses) {
                row.connection_id = connection.id;
                break;
            }
        }
        row.target = halvex::OpenTab{proto::tab_key(proto::Map{file}, std::nullopt)};
        row.level = halvex::ProblemLevel::Info;
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace mb_ui::explorer
