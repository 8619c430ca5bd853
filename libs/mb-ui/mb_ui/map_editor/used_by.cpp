#include <mb_ui/map_editor/used_by.hpp>

#include <mb_ui/map_editor/texts.hpp>

#include <fmt/format.h>

#include <set>
#include <utility>

namespace mb_ui::map_editor {
namespace {

// Calls `use(connection, unit, serves)` for every use of `file_name`, in list order.
template <class Use>
void each_use(std::span<const mb_engine::ConnectionProfile> connections, std::string_view file_name, Use&& use) {
    for (const auto& c : connections) {
        if (const auto* sim = std::get_if<mb_engine::SimulatorTransport>(&c.transport.value); sim && sim->map_file == file_name)
            use(c, sim->unit, true);
        for (const auto& d : c.devices)
            if (d.map_file == file_name) use(c, d.unit, false);
    }
}

}  // namespace

std::vector<std::string> used_by_lines(std::span<const mb_engine::ConnectionProfile> connections,
                                       std::string_view file_name) {
    std::vector<std::string> lines;
    std::set<std::pair<std::string, std::uint8_t>> seen;
    each_use(connections, file_name, [&](const mb_engine::ConnectionProfile& c, std::uint8_t unit, bool serves) {
        if (!seen.emplace(c.id, unit).second) return;
        if (serves) lines.push_back(fmt::format("{} \u00B7 serves unit {}", c.name, unit));
        else lines.push_back(fmt::format("{} \u00B7 unit {}", c.name, unit));
    });
    return lines;
}

bool UsedByLines::same_uses(std::span<const mb_engine::ConnectionProfile> connections,
                            std::string_view file_name) const {
    if (!made_ || file_ != file_name) return false;
    std::size_t n = 0;
    bool same = true;
    each_use(connections, file_name, [&](const mb_engine::ConnectionProfile& c, std::uint8_t unit, bool serves) {
        if (!same) return;
        if (n >= uses_.size()) {
            same = false;
            return;
        }
        const Use& u = uses_[n++];
        same = u.unit == unit && u.serves == serves && u.id == c.id && u.name == c.name;
    });
    return same && n == uses_.size();
}

const std::vector<std::string>& UsedByLines::of(std::span<const mb_engine::ConnectionProfile> connections,
                                                std::string_view file_name) {
    if (same_uses(connections, file_name)) return lines_;
    made_ = true;
    ++builds_;
    file_.assign(file_name);
    uses_.clear();
    each_use(connections, file_name, [&](const mb_engine::ConnectionProfile& c, std::uint8_t unit, bool serves) {
        uses_.push_back({c.id, c.name, unit, serves});
    });
    lines_ = used_by_lines(connections, file_name);
    return lines_;
}

}  // namespace mb_ui::map_editor
