// A font builder that keeps every atlas it builds in a file of a cache folder and restores an atlas
// with the same inputs from there instead of rasterising it again. Every UI test builds the same
// atlas of the widgets' sizes; with the cache, the test processes of a build folder rasterise each
// atlas once. A restored atlas equals the one FreeType's builder makes, so no test can tell whether
// the cache was warm. Files are written under a temporary name and renamed into place, so processes
// running side by side read whole files only; a file that is short, damaged or of other inputs is
// built again and rewritten, and a file that cannot be written leaves the built atlas in use.
#pragma once

#include <filesystem>

struct ImFontBuilderIO;

namespace tessel_ui::testing {

// For `tessel_ui::set_font_builder`.
const ImFontBuilderIO* caching_font_builder();

// The folder the files go to: the build folder's own unless set (tests of the cache use their own).
void set_atlas_cache_folder(std::filesystem::path folder);
std::filesystem::path atlas_cache_folder();

// How the builds through the cache went in this process.
struct AtlasCacheCounts {
    int restored = 0;  // from a file
    int built = 0;     // rasterised (no file, a bad one, or an atlas that cannot be restored)
    int stored = 0;    // of those built, written to a file
};
AtlasCacheCounts atlas_cache_counts();

}  // namespace tessel_ui::testing
