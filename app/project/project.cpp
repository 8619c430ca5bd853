#include "project/project.hpp"

#include "project/project_file.hpp"

#include <hvx_core/ascii.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

namespace halvex::project {

hvx_core::Result<Project> Project::load(const std::filesystem::path& path) {
    auto text = hvx_core::read_file(path);
    if (!text) return hvx_core::fail(::fmt::format("{}: {}", path.string(), text.error()));
    if (!hvx_core::utf8::valid(*text))
        return hvx_core::fail(::fmt::format("{}: stream did not contain valid UTF-8", path.string()));
    auto project = yaml::parse(*text);
    if (!project) return hvx_core::fail(project.error().display());
    project->file_path = path;
    return std::move(*project);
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
    const std::string_view name = yaml::trim_white_space(proposed);
    if (name.empty()) return hvx_core::fail("A site needs a name");
    for (const auto& site : sites) {
        if (renaming && site.id == *renaming) continue;
        if (hvx_core::ascii::iequal(site.name, name)) return hvx_core::fail(::fmt::format("There is a site named {} already", name));
    }
    return std::string(name);
}

}  // namespace halvex::project
