/*
 * Turns display names into connection ids and maps workspace tabs to their names and back. Every
 * id built here passes valid_profile_id, since id_base yields only its characters and the numeric
 * suffix adds only "-" and digits.
 */
#include <mqtt_ui/plugin/ids.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace mqtt_ui::plugin {
namespace {

// Listed in the order of WorkspaceTab's enumerators: tab_name indexes by the enum's value and
// tab_from_name casts the position back, so both must change together.
constexpr std::array<std::string_view, 7> tab_names = {"session", "topics", "sparkplug", "packets",
                                                       "subs",    "sim",    "map"};

std::string id_base(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        char mapped = '-';
        if (c >= 'A' && c <= 'Z') mapped = char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) mapped = char(c);
        // Drops leading dashes and repeats, so at most one trailing dash is left for the single
        // pop_back below: " Plant  A (2)" becomes "plant-a-2-", then "plant-a-2".
        if (mapped == '-' && (out.empty() || out.back() == '-')) continue;
        out += mapped;
    }
    if (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? std::string("broker") : out;
}

}  // namespace

bool valid_profile_id(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::string unique_profile_id(std::string_view name, std::span<const store::Profile> saved, std::span<const std::string> taken) {
    const std::string base = id_base(name);
    auto used = [&](const std::string& id) {
        return std::any_of(saved.begin(), saved.end(), [&](const store::Profile& p) { return p.id == id; }) ||
               std::find(taken.begin(), taken.end(), id) != taken.end();
    };
    std::string candidate = base;
    // The number is added to the base, not to the last candidate: with "plant" and "plant-2" in
    // use the result is "plant-3".
    for (std::uint64_t n = 2; used(candidate); ++n) candidate = fmt::format("{}-{}", base, n);
    return candidate;
}

// A value past Map makes at() throw std::out_of_range.
std::string_view tab_name(WorkspaceTab tab) { return tab_names.at(static_cast<std::size_t>(tab)); }

std::optional<WorkspaceTab> tab_from_name(std::string_view name) {
    const auto it = std::find(tab_names.begin(), tab_names.end(), name);
    if (it == tab_names.end()) return std::nullopt;
    return static_cast<WorkspaceTab>(it - tab_names.begin());
}

std::filesystem::path mqtt_dir(const std::filesystem::path& config_dir) { return config_dir / "mqtt"; }
std::filesystem::path maps_dir(const std::filesystem::path& config_dir) { return mqtt_dir(config_dir) / "maps"; }

}  // namespace mqtt_ui::plugin
