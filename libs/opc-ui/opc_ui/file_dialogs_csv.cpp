/*
 * Completes the file name of a CSV export and later turns the writer's reply into one toast. The
 * two ends meet in the path: the one the reply carries supplies the name in the title. The caller
 * polls again while the answer is true and drops the handle after false.
 */
#include <opc_ui/file_dialogs_csv.hpp>

#include <opc_ui/dialogs/file_names.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

namespace opc_ui::app {
namespace {

halvex::request::ShowToast notice(std::string title, std::string detail, std::string_view icon) {
    return {std::move(title), std::move(detail), std::string(icon), halvex::Tone::None};
}

}  // namespace

std::filesystem::path with_csv_extension(std::filesystem::path chosen) {
    const std::string name = chosen.filename().string();
    if (name.empty()) return chosen;
    // The second test is for names made of dots: "..." has a dot at index 1, yet no other
    // character, so it still gets ".csv".
    const bool has_extension = name.find('.', 1) != std::string::npos && name.find_first_not_of('.') != std::string::npos;
    if (has_extension) return chosen;
    return completed_path(chosen.parent_path(), name, ".csv");
}

std::string exported_title(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    const bool ordinary = !name.empty() && name != "." && name != "..";
    return "Exported " + hvx_core::utf8::lossy((ordinary ? name : path).string());
}

bool poll_csv_write(std::vector<halvex::request::ShowToast>& notices, CsvWriteHandle& pending) {
    const std::optional<CsvWriteResult> result =
        hvx_core::take_reply(pending, [] { return hvx_core::fail("The writer stopped."); });
    // Two layers: an empty optional means no reply yet, while the Result inside it tells success
    // from failure.
    if (!result) return true;
    if (*result) {
        notices.push_back(notice(exported_title((*result)->path), fmt::format("{} rows", (*result)->rows),
                                 tessel_ui::icons::download));
    } else {
        notices.push_back(notice("The CSV file was not written", result->error(), tessel_ui::icons::alert_triangle));
    }
    return false;
}

}  // namespace opc_ui::app
