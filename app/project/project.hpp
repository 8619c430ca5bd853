// The project: a named collection of sites, tags and gateway pairs that spans every protocol.
// Sites group saved connections, a tag names one value of one connection (a Modbus register, an
// OPC UA node or an MQTT topic), and a pair states that one tag repeats another within a tolerance.
// It lives in one ".hvx.yaml" file (project/project_file.hpp reads and writes it).
#pragma once

#include <halvex/project_records.hpp>

#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halvex::project {

// The extension of project files.
inline constexpr std::string_view file_extension = ".hvx.yaml";

struct Project {
    std::string name;
    std::vector<ProjectSite> sites;
    std::vector<ProjectTag> tags;
    std::vector<ProjectPair> pairs;
    // The file name offered when a project without a file is saved ("plant-floor.hvx.yaml" for the
    // sample; empty for a project loaded from a file).
    std::string default_file_name;
    std::optional<std::filesystem::path> file_path;
    // Changed since it was loaded or saved.
    bool dirty = false;

    // Reads and parses a project file. The error is "{path}: {reason}" when the file cannot be
    // read or is not UTF-8, else the file's first problem ("line 14: `unit`: must be 0 to 255").
    static hvx_core::Result<Project> load(const std::filesystem::path& path);

    // The sample project the program carries, shown when no last project opens.
    static Project sample();

    // The name to give a site being created (no `renaming`) or renamed (the site's id): the
    // proposed name trimmed, or "A site needs a name" / "There is a site named {} already".
    static hvx_core::Result<std::string> check_site_name(const std::vector<ProjectSite>& sites,
                                                         std::string_view proposed,
                                                         std::optional<std::string_view> renaming = std::nullopt);

    // The id of a new site named `name`: ASCII letters lower-cased, digits kept, every run of other
    // bytes one "-" (none leading or trailing), "site" when nothing is left; then "{}-2", "{}-3" …
    // while a site has it.
    static std::string new_site_id(const std::vector<ProjectSite>& sites, std::string_view name);

    // The name under which the shell shows the project: the last component of its path when that
    // is an ordinary name (bytes that are not UTF-8 replaced), else `default_file_name`.
    std::string file_name() const;

    // Where the project file lives, for display: its path with the home folder written "~"
    // (`display::home_relative`); a project without a path shows its file name.
    std::string location_text(const std::optional<std::filesystem::path>& home) const;

    bool operator==(const Project&) const = default;
};

// The text of the sample project file.
std::string_view sample_text();

// The site the protocols file a connection under when it names none.
inline constexpr std::string_view bench_site_id = "bench";

// The name a connection's group is shown under: the name of the project's site of its id, else for
// the bench group "Bench" (as the sample project names it), else the id itself.
std::string_view group_name(std::span<const ProjectSite> sites, std::string_view site_id);

}  // namespace halvex::project
