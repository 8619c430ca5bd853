/*
 * Runs a CSV write on a detached worker and reports through a one-result channel, whose receiving
 * end the caller gets back before the write is done.
 */
#include <opc_ui/csv_job.hpp>

#include <hvx_core/file_write.hpp>

namespace opc_ui::csv {

void write_file_job(Job job) {
    hvx_core::WriteOptions options;
    options.create_parents = false;  // the user picked an existing folder; a typo makes no new ones
    const hvx_core::Status written = hvx_core::write_file_atomic(job.path, job.bytes, options);
    // Gives the text's memory back before the result goes out; the write above was its last use.
    std::string().swap(job.bytes);
    app::CsvWriteResult result =
        written ? app::CsvWriteResult(app::CsvWritten{job.path, job.rows}) : hvx_core::fail(written.error());
    (void)job.reply.send(std::move(result));
    // The result must be in the channel before this call, or the requested frame may find nothing
    // to show.
    job.repaint.request();
}

app::CsvWriteHandle start_built_export(std::filesystem::path path, BuildText build, std::uint64_t rows,
                                       hvx_core::RepaintHandle repaint, const hvx_core::DetachedSpawn& spawn) {
    auto [tx, rx] = hvx_core::channel<app::CsvWriteResult>();
    Job job{std::move(tx), std::move(path), std::string(), std::move(repaint), rows};
    // A worker that does not start drops the job and with it the only sender.
    (void)spawn(std::string(writer_thread), [job = std::move(job), build = std::move(build)]() mutable {
        job.bytes = build();
        write_file_job(std::move(job));
    });
    return std::move(rx);
}

app::CsvWriteHandle start_export(std::filesystem::path path, std::string bytes, std::uint64_t rows,
                                 hvx_core::RepaintHandle repaint, const hvx_core::DetachedSpawn& spawn) {
    // The lambda is not mutable, so it returns a copy and the closure keeps its own text until the
    // worker ends.
    return start_built_export(std::move(path), [bytes = std::move(bytes)] { return bytes; }, rows, std::move(repaint),
                              spawn);
}

}  // namespace opc_ui::csv
