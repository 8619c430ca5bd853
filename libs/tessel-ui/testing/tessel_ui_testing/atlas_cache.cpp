/*
 * Acts as an ImGui font builder in front of FreeType's: it derives a key from the atlas's inputs,
 * tries the file named after that key's hash, and otherwise rasterises and stores the result. The
 * folder and the counters are shared by the whole process behind one mutex, held only while they
 * are read or changed, not during a build or file access. Only a failed rasterisation fails the
 * build; trouble with the cache does not.
 */
#include <tessel_ui_testing/atlas_cache.hpp>

#include <tessel_ui_testing/atlas_file.hpp>
#include <tessel_ui_testing/atlas_key.hpp>
#include <tessel_ui_testing/atlas_snapshot.hpp>
#include <tessel_ui_testing/content_hash.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <cstdio>
#include <mutex>
#include <span>

namespace tessel_ui::testing {
namespace {

constexpr const char* cache_log_target = "tessel_ui::testing::atlas_cache";

struct CacheState {
    std::mutex mutex;
    std::filesystem::path folder = TESSEL_UI_TEST_FONT_CACHE;
    AtlasCacheCounts counts;
};

CacheState& state() {
    static CacheState s;
    return s;
}

// The pointer to member lets one locked increment serve every counter.
void count(int AtlasCacheCounts::*which) {
    CacheState& s = state();
    std::lock_guard lock(s.mutex);
    ++(s.counts.*which);
}

// Different keys can hash to one name, so the name alone proves nothing; decoding compares the
// whole key. The folder getter locks the mutex itself, so a caller must not hold it already.
std::filesystem::path file_for(std::string_view key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.atlas",
                  static_cast<unsigned long long>(content_hash(std::as_bytes(std::span(key.data(), key.size())))));
    return atlas_cache_folder() / name;
}

bool rasterise(ImFontAtlas* atlas) {
    count(&AtlasCacheCounts::built);
    return ImGuiFreeType::GetBuilderForFreeType()->FontBuilder_Build(atlas);
}

bool build_through_cache(ImFontAtlas* atlas) {
    // FreeType's builder begins with this too (it adds the white pixel, cursor and line rectangles
    // once); done first, the key sees the rectangles the build packs.
    ImFontAtlasBuildInit(atlas);
    const std::optional<std::string> key = atlas_key(*atlas);
    if (!key) return rasterise(atlas);
    const std::filesystem::path file = file_for(*key);
    if (const hvx_core::Result<std::string> bytes = hvx_core::read_file(file)) {
        const std::optional<AtlasSnapshot> snapshot = decode_atlas_file(*bytes, *key);
        // A refused restore leaves the atlas untouched, so falling through to the rasteriser
        // starts from the state the key described.
        if (snapshot && restore_atlas(*atlas, *snapshot)) {
            count(&AtlasCacheCounts::restored);
            return true;
        }
        HVX_DEBUG(cache_log_target, "a cached font atlas does not fit; building it again", {"file", file.string()});
    }
    if (!rasterise(atlas)) return false;
    // The atlas is complete from here on, so a failure to capture or write it still returns true.
    const std::optional<AtlasSnapshot> built = capture_atlas(*atlas);
    if (!built) return true;
    const std::string bytes = encode_atlas_file(*key, *built);
    if (const hvx_core::Status written = hvx_core::write_atomic(file, bytes); !written) {
        HVX_DEBUG(cache_log_target, "a built font atlas could not be cached", {"file", file.string()},
                  {"error", written.error()});
        return true;
    }
    count(&AtlasCacheCounts::stored);
    return true;
}

const ImFontBuilderIO caching_builder{&build_through_cache};

}  // namespace

const ImFontBuilderIO* caching_font_builder() { return &caching_builder; }

void set_atlas_cache_folder(std::filesystem::path folder) {
    CacheState& s = state();
    std::lock_guard lock(s.mutex);
    s.folder = std::move(folder);
}

std::filesystem::path atlas_cache_folder() {
    CacheState& s = state();
    std::lock_guard lock(s.mutex);
    return s.folder;
}

AtlasCacheCounts atlas_cache_counts() {
    CacheState& s = state();
    std::lock_guard lock(s.mutex);
    return s.counts;
}

}  // namespace tessel_ui::testing
