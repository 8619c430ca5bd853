/*
 * Does the file work of the connections export and import away from the window: a job reads a file
 * and sends its profiles back, another writes the export and answers Written, Exists or Failed.
 */
#include <opc_ui/transfer/export_file.hpp>

#include <hvx_core/file_write.hpp>

#include <filesystem>
#include <system_error>

namespace opc_ui::transfer {

void read_connections_job(const std::filesystem::path& path, hvx_core::Sender<ConnectionsRead> result,
                          std::function<void()> wake) {
    // Sent before the wake, so that the woken window finds the answer waiting.
    result.send(read_connections_file(path));
    if (wake) wake();
    result.reset();
    wake = nullptr;
}

namespace {

namespace fs = std::filesystem;

// A folder is not "a file to replace": the write then fails with the system's own words.
bool file_at(const std::string& path) {
    std::error_code ec;
    // Does not follow links, so a link whose target is gone still counts as a file there.
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && status.type() != fs::file_type::not_found && status.type() != fs::file_type::directory;
}

}  // namespace

WriteOutcome write_export(const ExportWrite& input) {
    if (!input.replace && file_at(input.path)) return outcome::Exists{input.path};
    hvx_core::WriteOptions options;
    // A missing folder is not created for the export.
    options.create_parents = false;
    if (auto written = hvx_core::write_file_atomic(input.path, input.bytes, options); !written)
        return outcome::Failed{std::move(written.error())};
    return outcome::Written{};
}

hvx_core::Receiver<WriteOutcome> start_export_write(const opc_ui::job::ThreadStarter& start, std::function<void()> wake,
                                                    ExportWrite input) {
    // The job owns the path and bytes, so the caller's may go while it runs.
    return opc_ui::job::spawn<WriteOutcome>(start, std::move(wake), [input = std::move(input)] { return write_export(input); });
}

}  // namespace opc_ui::transfer
