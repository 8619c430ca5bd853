// Where the project's own files are at test time: the source tree the build was configured from.
// Only this library's one source file knows the absolute path, so the test files that use it
// compile the same in every checkout (and share a compiler cache).
#pragma once

#include <filesystem>
#include <string_view>

namespace hvx_test {

// `relative` (say "libs/opc-ui/tests/fixtures") under the source tree's root.
std::filesystem::path source_path(std::string_view relative);

}  // namespace hvx_test
