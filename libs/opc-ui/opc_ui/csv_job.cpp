#include <opc_ui/csv_job.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

namespace opc_ui::csv {

void write_file_job(Job job) {
    hvx_core::WriteOptions options;
    options.create_parents = false;  // the user picked an existing folder; a typo makes no new ones
    const hvx_core::Status written = hvx_core::write_file_atomic(job.path, job.bytes, options);
    std::string().swap(job.bytes);
    Outcome outcome = written ? Outcome(Written{job.path, job.rows}) : Outcome(Failed{written.error()});
    (void)job.reply.send(std::move(outcome));
    job.repaint.request();
}

hvx_core::Receiver<Outcome> start_export(std::filesystem::path path, std::string bytes, std::size_t rows,
                                         hvx_core::RepaintHandle repaint, const hvx_core::DetachedSpawn& spawn) {
    auto [tx, rx] = hvx_core::channel<Outcome>();
    Job job{std::move(tx), std::move(path), std::move(bytes), std::move(repaint), rows};
    // A worker that does not start drops the job and with it the only sender.
    (void)spawn(std::string(writer_thread), [job = std::move(job)]() mutable { write_file_job(std::move(job)); });
    return std::move(rx);
}

Notice notice_of(const Outcome& outcome) {
    return std::visit(hvx_core::overloaded{
                          [](const Written& w) {
                              const auto name = w.path.filename();
                              return Notice{fmt::format("Exported {}", (name.empty() ? w.path : name).string()),
                                            fmt::format("{} rows", w.rows)};
                          },
                          [](const Failed& f) { return Notice{"The CSV file was not written", f.error, true}; },
                      },
                      outcome);
}

Notice stopped_notice() { return Notice{"The CSV file was not written", "The writer stopped.", true}; }

std::vector<Notice> poll_exports(std::vector<hvx_core::Receiver<Outcome>>& pending) {
    std::vector<Notice> out;
    std::erase_if(pending, [&](hvx_core::Receiver<Outcome>& rx) {
        auto got = rx.try_recv();
        if (got.status == hvx_core::RecvStatus::Empty) return false;
        out.push_back(got ? notice_of(*got.value) : stopped_notice());
        return true;
    });
    return out;
}

}  // namespace opc_ui::csv
