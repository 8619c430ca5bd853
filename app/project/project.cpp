/*
 * Loads projects and derives the names and ids the shell shows for them and their sites. Loading
 * goes from bytes through a UTF-8 check to the parser, and the first failure ends it. The site
 * helpers work on a list passed in and change nothing, so the caller stores the checked name and
 * new id.
 */
#include "project/project.hpp"

#include "fmt/display.hpp"
#include "project/project_file.hpp"

#include <hvx_core/ascii.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::project {

hvx_core::Result<Project> Project::load(const std::filesystem::path& path) {
    auto text = hvx_core::read_file(path);
    if (!text) return hvx_core::fail(::fmt::format("{}: {}", path.string(), text.error()));
    if (!hvx_core::utf8::valid(*text))
        return hvx_core::fail(::fmt::format("{}: stream did not contain valid UTF-8", path.string()));
    auto project = yaml::parse(*text);
    // Parser errors pass on without the path, unlike the two above.
    if (!project) return hvx_core::fail(project.error().display());
    project->file_path = path;
    return std::move(*project);
}

std::string_view group_name(std::span<const ProjectSite> sites, std::string_view site_id) {
    // A project site with the bench id wins over the built-in name, so renaming that site shows.
    if (site_id == bench_site_id && !site_index(sites, site_id)) return "Bench";
    return site_name(sites, site_id);
}

Project Project::sample() {
    auto parsed = yaml::parse(sample_text());
    Project project = parsed ? std::move(*parsed) : Project{};
    project.default_file_name = "plant-floor";
    project.default_file_name += file_extension;
    return project;
}

hvx_core::Result<std::string> Project::check_site_name(const std::vector<ProjectSite>& sites, std::string_view proposed,
                                                       std::optional<std::string_view> renaming) {
    const std::string_view name = hvx_core::unicode::trim(proposed);
    if (name.empty()) return hvx_core::fail("A site needs a name");
    for (const auto& site : sites) {
        // The renamed site is skipped so that it can keep its name or change only its case, "pump"
        // to "Pump".
        if (renaming && site.id == *renaming) continue;
        if (hvx_core::ascii::iequal(site.name, name)) return hvx_core::fail(::fmt::format("There is a site named {} already", name));
    }
    return std::string(name);
}

std::string Project::new_site_id(const std::vector<ProjectSite>& sites, std::string_view name) {
    std::string base;
    for (const char ch : name) {
        const char lower = hvx_core::ascii::to_lower(ch);
        if ((lower >= 'a' && lower <= 'z') || (ch >= '0' && ch <= '9')) base += lower;
        else if (!base.empty() && base.back() != '-') base += '-';
    }
    while (!base.empty() && base.back() == '-') base.pop_back();
    if (base.empty()) base = "site";
    auto taken = [&](std::string_view id) { return site_index(sites, id).has_value(); };
    std::string id = base;
    // With "north" and "north-2" taken, the result is "north-3".
    for (unsigned n = 2; taken(id); ++n) id = ::fmt::format("{}-{}", base, n);
    return id;
}

std::string Project::file_name() const {
    if (file_path) {
        const auto name = file_path->filename();
        // A path ending in a separator has an empty last component and falls through to the
        // default name.
        if (!name.empty() && name != "." && name != "..") return hvx_core::utf8::lossy(name.native());
    }
    return default_file_name;
}

std::string Project::location_text(const std::optional<std::filesystem::path>& home) const {
    if (!file_path) return file_name();
    return display::home_relative(*file_path, home);
}

}  // namespace halvex::project
