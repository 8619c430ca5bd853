// What the fuzz targets share: a property that must hold for every input, and a scratch folder of
// the process's own for the readers that take a file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <stdlib.h>

namespace fuzz {

// Ends the run with the property's words when it does not hold, so libFuzzer keeps the input.
inline void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

// A folder made once per process in the temporary folder ("{prefix}-XXXXXX").
inline std::filesystem::path scratch_folder(std::string_view prefix) {
    std::string name = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    return name;
}

}  // namespace fuzz
