#include <opc_engine/recording/library.hpp>

#include <opc_engine/recording/values_file.hpp>
#include <opc_engine/recording/writer.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace opc_engine::recording::library {
namespace {

namespace fs = std::filesystem;
constexpr const char* log_target = "opc_engine::recording::library";

std::uint64_t size_or_zero(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

std::string RecordingError::text() const { return fmt::format("{}: {}", path.string(), reason); }

RecordingResult<RecordingSummary> read_summary(const fs::path& folder) {
    const fs::path file = folder / manifest_file;
    const auto text = hvx_core::read_file(file);
    if (!text) return std::unexpected(RecordingError{file, text.error()});
    auto manifest = parse_manifest(*text);
    if (!manifest) return std::unexpected(RecordingError{file, manifest.error()});
    RecordingSummary out{std::move(*manifest), folder, 0};
    out.bytes = size_or_zero(folder / values_file) + size_or_zero(folder / trace_file);
    return out;
}

std::vector<RecordingSummary> list_recordings(const fs::path& root) {
    std::vector<RecordingSummary> out;
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    if (ec) return out;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code type_ec;
        // The entry's own type: a link to a folder is not a recording of this folder.
        if (!it->is_directory(type_ec) || it->is_symlink(type_ec) || type_ec) continue;
        auto summary = read_summary(root / it->path().filename());
        if (!summary) {
            HVX_DEBUG(log_target, "not a recording", {"folder", it->path().string()}, {"error", summary.error().text()});
            continue;
        }
        out.push_back(std::move(*summary));
    }
    return out;
}

bool recording_order(const RecordingSummary& a, const RecordingSummary& b) {
    if (a.manifest.started_ms != b.manifest.started_ms) return a.manifest.started_ms > b.manifest.started_ms;
    return a.folder < b.folder;
}

std::vector<RecordingSummary> sorted_recordings(const fs::path& root) {
    auto list = list_recordings(root);
    std::stable_sort(list.begin(), list.end(), recording_order);
    return list;
}

}  // namespace opc_engine::recording::library
