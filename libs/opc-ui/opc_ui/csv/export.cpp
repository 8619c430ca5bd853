/*
 * Carries a CSV export from prepared text to a notice on screen. `start_export` wraps finished
 * text as a builder and hands it to `start_built_export`, which moves a Job into a detached worker
 * and returns the receiving end of a channel at once. The worker builds the text, writes it, sends
 * one result and then asks for a repaint, so that a frame comes round to call `poll_csv_write`.
 * The path and cell functions stand apart from that flow and keep no state.
 */
#include <opc_ui/csv/export.hpp>

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/live/notice.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/csv_field.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/job_reply.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <opc_core/codec/text/number.hpp>

#include <cmath>
#include <type_traits>

namespace opc_ui::csv {
std::filesystem::path with_csv_extension(std::filesystem::path chosen) {
    const std::string name = chosen.filename().string();
    if (name.empty()) return chosen;
    // The search starts at index 1, so the leading dot of ".hidden" does not count as an
    // extension. "..." does have a dot at index 1, but the second test finds nothing except dots
    // and rejects it. "report.", with its dot at index 6, passes both and stays as it is.
    const bool has_extension = name.find('.', 1) != std::string::npos && name.find_first_not_of('.') != std::string::npos;
    if (has_extension) return chosen;
    return dialogs::completed_path(chosen.parent_path(), name, ".csv");
}

std::string exported_title(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    // A path such as "out/" has an empty last component, so the title falls back to the whole
    // path.
    const bool ordinary = !name.empty() && name != "." && name != "..";
    return "Exported " + hvx_core::utf8::lossy((ordinary ? name : path).string());
}

bool poll_csv_write(std::vector<halvex::request::ShowToast>& notices, CsvWriteHandle& pending) {
    const std::optional<CsvWriteResult> result =
        hvx_core::take_reply(pending, [] { return hvx_core::fail("The writer stopped."); });
    // An empty optional means no answer yet; a failed write arrives as a filled optional holding
    // an error.
    if (!result) return true;
    if (*result) {
        notices.push_back(live::toast(exported_title((*result)->path), fmt::format("{} rows", (*result)->rows),
                                      tessel_ui::icons::download));
    } else {
        notices.push_back(live::toast("The CSV file was not written", result->error(), tessel_ui::icons::alert_triangle));
    }
    return false;
}


void write_file_job(Job job) {
    hvx_core::WriteOptions options;
    options.create_parents = false;  // the user picked an existing folder; a typo makes no new ones
    const hvx_core::Status written = hvx_core::write_file_atomic(job.path, job.bytes, options);
    // Swapping with an empty temporary gives up the buffer itself, where `clear` may keep its
    // capacity. The path and row count stay for the result below.
    std::string().swap(job.bytes);
    csv::CsvWriteResult result =
        written ? csv::CsvWriteResult(csv::CsvWritten{job.path, job.rows}) : hvx_core::fail(written.error());
    (void)job.reply.send(std::move(result));
    // Comes after the send, so the frame it brings can already find the result; the other way
    // round, that frame could poll too early.
    job.repaint.request();
}

csv::CsvWriteHandle start_built_export(std::filesystem::path path, BuildText build, std::uint64_t rows,
                                       hvx_core::RepaintHandle repaint, const hvx_core::DetachedSpawn& spawn) {
    auto [tx, rx] = hvx_core::channel<csv::CsvWriteResult>();
    Job job{std::move(tx), std::move(path), std::string(), std::move(repaint), rows};
    // A worker that does not start drops the job and with it the only sender.
    (void)spawn(std::string(writer_thread), [job = std::move(job), build = std::move(build)]() mutable {
        // Runs on the detached worker, so whatever the builder captured by reference must outlive
        // that thread.
        job.bytes = build();
        write_file_job(std::move(job));
    });
    // A structured binding is not moved implicitly on return, hence the explicit move.
    return std::move(rx);
}

csv::CsvWriteHandle start_export(std::filesystem::path path, std::string bytes, std::uint64_t rows,
                                 hvx_core::RepaintHandle repaint, const hvx_core::DetachedSpawn& spawn) {
    return start_built_export(std::move(path), [bytes = std::move(bytes)] { return bytes; }, rows, std::move(repaint),
                              spawn);
}

std::string plain_cell(std::string_view text) { return hvx_core::csv_field(text); }

std::string text_cell(std::string_view text) {
    std::string out;
    hvx_core::append_text_field(out, text);
    return out;
}

std::optional<std::string> number_text(const opc_core::Variant& scalar) {
    return std::visit(
        [](const auto& v) -> std::optional<std::string> {
            using T = std::decay_t<decltype(v)>;
            // bool is an integral type too, so it has to be caught before the next branch, which
            // would take it for a number.
            if constexpr (std::is_same_v<T, bool>) {
                return std::nullopt;
            } else if constexpr (std::is_integral_v<T>) {
                return fmt::format("{}", v);
            } else if constexpr (std::is_floating_point_v<T>) {
                // A Float is widened first, so 0.1f is written as the double it becomes,
                // 0.10000000149011612.
                const double d = static_cast<double>(v);
                if (!std::isfinite(d)) return std::nullopt;
                return opc_core::codec::text::format_double_plain(d);
            } else {
                return std::nullopt;
            }
        },
        static_cast<const opc_core::VariantData&>(scalar));
}

}  // namespace opc_ui::csv
