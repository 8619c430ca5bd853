/*
 * Starts the desktop file dialogs and does the path and name work around them. request fills a
 * FileRequest and hands it to spawn, which drops an unusable start folder before the dialog is
 * started. Paths the user types go through check_typed_path, which yields either a message or the
 * two output paths. The second half turns subscription names into file names and finds a free one
 * in a folder. File system queries take an error code, so a path that cannot be read counts as no
 * folder instead of throwing.
 */
#include <opc_ui/dialogs/file_dialogs.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <array>
#include <functional>
#include <system_error>

namespace opc_ui::dialogs::file {
namespace {

namespace fs = std::filesystem;

bool is_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The extension of a file name: the text after its last dot; a name whose only dot leads it, and
// "..", have none.
std::optional<std::string_view> extension_of(std::string_view name) {
    // plant.v2.pem gives pem, .pem gives none, and a name that ends in a dot gives an empty
    // extension.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return std::nullopt;
    return name.substr(dot + 1);
}

bool is_certificate_extension(std::string_view extension) {
    constexpr std::array<std::string_view, 4> known{"der", "pem", "crt", "cer"};
    for (const auto k : known)
        if (hvx_core::ascii::iequal(extension, k)) return true;
    return false;
}

std::string_view last_component(std::string_view path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

// Each filter is built on first use and kept until the program ends, so the returned reference
// stays valid.
const FileFilter& csv_filter() {
    static const FileFilter filter{"CSV", {"csv"}};
    return filter;
}
const FileFilter& watch_list_filter() {
    static const FileFilter filter{"Watch list", {"yaml", "yml"}};
    return filter;
}
const FileFilter& certificate_filter() {
    static const FileFilter filter{"Certificate", {"der", "pem", "crt", "cer"}};
    return filter;
}
const FileFilter& json_filter() {
    static const FileFilter filter{"JSON", {"json"}};
    return filter;
}

DialogHandle spawn(const Host& host, FileRequest request, const hvx_core::EnvLookup& env) {
    if (request.start_folder && !is_folder(*request.start_folder)) request.start_folder.reset();
    return halvex::files::spawn_dialog(host, std::move(request), dialog_thread, {},
                                       halvex::files::portal_unavailable(env));
}

DialogHandle request(const Host& host, std::string title, std::string file_name, std::optional<fs::path> folder,
                     const FileFilter& filter, const hvx_core::EnvLookup& env) {
    FileRequest r;
    r.title = std::move(title);
    r.file_name = std::move(file_name);
    r.start_folder = std::move(folder);
    r.filter = filter;
    return spawn(host, std::move(r), env);
}

hvx_core::Result<TypedPaths> check_typed_path(std::string_view typed) {
    const std::string_view text = hvx_core::unicode::trim(typed);
    if (text.empty()) return hvx_core::fail("Type where to write the files.");
    if (!text.starts_with('/')) return hvx_core::fail("Type the full path, from the root of the disk.");
    // The trailing slash is tested as text, so a folder that does not exist gets this message too.
    if (text.ends_with('/') || text.ends_with('\\') || is_folder(fs::path(text)))
        return hvx_core::fail("That is a folder: add a file name.");
    // /data/plant.CER becomes /data/plant, so the results are /data/plant.der and /data/plant.pem;
    // /data/plant.v2 keeps its ending and gives /data/plant.v2.der. The extra 1 removes the dot.
    std::string_view base = text;
    if (const auto extension = extension_of(last_component(base)); extension && is_certificate_extension(*extension))
        base.remove_suffix(extension->size() + 1);
    // Taken again after the extension is cut, because that can leave a special name: ..der becomes
    // a single dot and is refused.
    const std::string_view name = last_component(base);
    if (name.empty() || name == "." || name == "..") return hvx_core::fail("Add a file name.");
    const std::string_view folder = base.substr(0, base.size() - name.size());
    // The folder ends in a slash, which is cut for the check and the message, except that the root
    // must keep its only character.
    const std::string folder_text = folder.size() > 1 ? std::string(folder.substr(0, folder.size() - 1)) : "/";
    if (!is_folder(fs::path(folder_text))) return hvx_core::fail("The folder " + folder_text + " does not exist.");
    return TypedPaths{std::string(base) + ".der", std::string(base) + ".pem"};
}

std::string suggested_file_name(std::string_view path_text, std::string_view fallback) {
    const std::string_view trimmed = hvx_core::unicode::trim(path_text);
    const std::string name = fs::path(trimmed).filename().string();
    if (name.empty() || name == "." || name == ".." || !hvx_core::utf8::valid(name))
        return std::string(fallback);
    return name;
}

std::optional<fs::path> start_folder(std::string_view path_text) {
    const fs::path typed(hvx_core::unicode::trim(path_text));
    if (is_folder(typed)) return typed;
    if (is_folder(typed.parent_path())) return typed.parent_path();
    return std::nullopt;
}

}  // namespace opc_ui::dialogs::file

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
        // Bytes that are not valid UTF-8 act as separators too, so they do not reach the file
        // name.
        if (!step.valid || !hvx_core::unicode::is_letter_or_digit(step.value)) {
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
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // taken.
        return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
    };
    std::filesystem::path candidate = folder / (base + std::string(extension));
    // With items.csv and items-2.csv present, n goes from 2 to 3 and items-3.csv is returned.
    for (unsigned n = 2; taken(candidate); ++n) candidate = folder / fmt::format("{}-{}{}", base, n, extension);
    return candidate;
}

}  // namespace opc_ui::dialogs
