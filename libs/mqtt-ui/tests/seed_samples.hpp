// Tests that start from the sample connections save them first: the plug-in shows none on a first
// start.
#pragma once

#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/store/samples.hpp>

#include <hvx_test/support.hpp>

#include <filesystem>

namespace mqtt_ui_test {

// Writes the three samples as the saved connections; true, so that it can stand in a member's
// initialiser ahead of the plug-in.
inline bool seed_samples(const std::filesystem::path& connections_file) {
    hvx_test::write_text(connections_file, mqtt_ui::store::store_text(mqtt_ui::store::sample_profiles()));
    return true;
}

}  // namespace mqtt_ui_test
