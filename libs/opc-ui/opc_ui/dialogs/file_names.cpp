/*
 * Turns a subscription's name into a proposed file name and finds a name not yet in use in a
 * folder. letter_runs does the shared filtering; csv_file_name and watch_file_name differ in the
 * lowering they pass in, the fallback word and the ending. completed_path works apart from them,
 * on the base and extension it is given, and asks the file system about each candidate.
 */
#include <opc_ui/dialogs/file_names.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <functional>
#include <system_error>

namespace opc_ui::dialogs {
namespace {

using Lowering = std::function<std::string(std::string_view)>;

// The runs of letters and digits, each character through `lower`, joined with "-".
std::string letter_runs(std::string_view name, const Lowering& lower) {
    std::string out;
    bool separated = false;
    for (std::size_t at = 0; at < name.size();) {
        const auto step = hvx_core::utf8::scalar_at(name, at);
        const std::string_view bytes = name.substr(at, step.length);
        at += step.length;
        if (!step.valid || !hvx_core::unicode::is_letter_or_digit(step.value)) {
            // Still false while nothing has been written, which keeps a dash from leading the
            // name: / Tank 4 gives Tank-4 before lowering.
            separated = !out.empty();
            continue;
        }
        if (separated) out += '-';
        separated = false;
        out += lower(bytes);
    }
    return out;
}

}  // namespace

std::string csv_file_name(std::string_view subscription_name) {
    const std::string runs = letter_runs(subscription_name, [](std::string_view c) { return hvx_core::ascii::lower(c); });
    return (runs.empty() ? std::string("items") : runs) + ".csv";
}

std::string watch_file_name(std::string_view subscription_name) {
    const std::string runs = letter_runs(subscription_name, [](std::string_view c) { return hvx_core::unicode::lower(c); });
    return (runs.empty() ? std::string("watch-list") : runs) + ".uawatch.yaml";
}

std::filesystem::path completed_path(const std::filesystem::path& folder, const std::string& base,
                                     std::string_view extension) {
    const auto taken = [](const std::filesystem::path& p) {
        std::error_code ec;
        // A dangling symbolic link counts as taken, because its own status is read and not its
        // target's.
        return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
    };
    std::filesystem::path candidate = folder / (base + std::string(extension));
    for (unsigned n = 2; taken(candidate); ++n) candidate = folder / fmt::format("{}-{}{}", base, n, extension);
    return candidate;
}

}  // namespace opc_ui::dialogs
