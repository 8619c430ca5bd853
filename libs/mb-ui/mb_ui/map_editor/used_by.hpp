// The "Used by" lines of a register-map tab, kept between frames: they are made again only when
// a use of the map changes (a connection or device that names it added, removed, renamed or moved
// to another unit), never every frame.
#pragma once

#include <mb_engine/profile.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::map_editor {

class UsedByLines {
public:
    // The lines for `file_name` among `connections`, as `used_by_lines` makes them.
    const std::vector<std::string>& of(std::span<const mb_engine::ConnectionProfile> connections,
                                       std::string_view file_name);
    // How many times the lines were made.
    std::uint64_t builds() const { return builds_; }

private:
    // One use of the file, in list order: what its line says.
    struct Use {
        std::string id;
        std::string name;
        std::uint8_t unit = 0;
        bool serves = false;
        friend bool operator==(const Use&, const Use&) = default;
    };
    bool same_uses(std::span<const mb_engine::ConnectionProfile> connections, std::string_view file_name) const;

    bool made_ = false;
    std::string file_;
    std::vector<Use> uses_;
    std::vector<std::string> lines_;
    std::uint64_t builds_ = 0;
};

}  // namespace mb_ui::map_editor
