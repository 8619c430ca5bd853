// The topic maps the plug-in shows and edits, and the folder they come from: the default maps
// folder beside the connections file, or while a project is open the project's "maps" folder.
// It owns the list and both folders.
#pragma once

#include <mqtt_ui/topic_maps/loaded.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace mqtt_ui::topic_maps {

class Library {
public:
    // Reads the default folder's maps; without one the list starts empty.
    explicit Library(std::optional<std::filesystem::path> default_folder);

    // The frame's project folder (null without a project): a change of folder reads the maps again.
    void follow_project(const std::filesystem::path* project_dir);

    // Sorted by name.
    std::vector<topic_maps::TopicMap>& maps() { return maps_; }
    const std::vector<topic_maps::TopicMap>& maps() const { return maps_; }
    // An edited map stays in the list, with or without its tab, until it is saved or reverted.
    bool has_unsaved_edits() const {
        return std::any_of(maps_.begin(), maps_.end(), [](const topic_maps::TopicMap& m) { return m.dirty; });
    }

private:
    std::optional<std::filesystem::path> default_folder_;  // none without a configuration folder
    std::optional<std::filesystem::path> project_folder_;  // the project's, while one is open
    std::vector<topic_maps::TopicMap> maps_;
};

}  // namespace mqtt_ui::topic_maps
