#include <mqtt_ui/topic_maps/library.hpp>

#include <hvx_core/move_files.hpp>

#include <utility>

namespace mqtt_ui::topic_maps {

Library::Library(std::optional<std::filesystem::path> default_folder) : default_folder_(std::move(default_folder)) {
    if (default_folder_) maps_ = topic_maps::load_maps(*default_folder_);
}

// A project gets the topic maps of the default folder moved into its own "maps" folder (a map of the
// same name already there wins); closing the project goes back to the default folder. Maps edited
// and not saved survive the change when the new folder has none of that name, or has their own
// file, moved there.
void Library::follow_project(const std::filesystem::path* project_dir) {
    std::optional<std::filesystem::path> wanted;
    if (project_dir) wanted = *project_dir / "maps";
    if (wanted == project_folder_) return;
    std::vector<topic_maps::TopicMap> loaded;
    if (wanted) {
        if (default_folder_) (void)hvx_core::move_files(*default_folder_, *wanted, topic_maps::map_extension);
        loaded = topic_maps::load_maps(*wanted);
    } else if (default_folder_) {
        loaded = topic_maps::load_maps(*default_folder_);
    }
    project_folder_ = std::move(wanted);
    maps_ = topic_maps::merge_unsaved(std::move(loaded), std::move(maps_));
}

}  // namespace mqtt_ui::topic_maps
