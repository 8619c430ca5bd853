/*
 * Carries an export from the save dialog to the written file and its toast. FileExports keeps each
 * open dialog beside its request; poll writes the contents once a path is picked and returns the
 * toasts. ExportFlow hands those toasts, and the views' other actions, to the shell. Its step has
 * to be called again and again, as a file is written only when a poll finds its dialog answered.
 */
#include <mqtt_ui/plugin/file_exports.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/utf8.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace mqtt_ui::plugin {
namespace {

namespace files = halvex::files;

// Called only for an answer that is no longer pending: what is neither Failed nor Picked is taken
// as cancelled, and gives no toast.
std::optional<halvex::request::ShowToast> finish(files::DialogPoll& answer, const views::SaveFileAction& request) {
    if (const auto* failed = std::get_if<files::Failed>(&answer)) return export_failed(failed->text);
    const auto* picked = std::get_if<files::Picked>(&answer);
    if (!picked) return std::nullopt;  // cancelled
    // The lossy text is for the toasts only; the write uses the path as picked, which need not be
    // valid UTF-8.
    const std::string shown = hvx_core::utf8::lossy(picked->path.native());
    const auto written = request.owner_only ? hvx_core::write_private(picked->path, request.contents)
                                            : hvx_core::write_atomic(picked->path, request.contents);
    if (!written)
        return export_failed(shown + ": " + written.error());
    return halvex::request::ShowToast{request.done_title, shown, std::string(tessel_ui::icons::download)};
}

}  // namespace

halvex::request::ShowToast export_failed(std::string detail) {
    return halvex::request::ShowToast{"Export failed", std::move(detail), std::string(tessel_ui::icons::x_circle)};
}

void FileExports::start(const files::Host& host, views::SaveFileAction request) {
    halvex::FileRequest dialog;
    dialog.title = request.title;
    dialog.file_name = request.file_name;
    dialog.start_folder = request.folder;
    // Without a desktop portal the export goes into that folder all the same.
    dialog.fallback_folder = request.folder;
    dialog.filter = request.filter;
    // The request keeps the contents while the dialog is open, so the file gets what the view
    // handed over when the export began.
    pending_.push_back({files::spawn_dialog(host, std::move(dialog), "mqtt-file-dialog"), std::move(request)});
}

// Several dialogs may be open at once. Answered ones are removed, cancelled ones included, and the
// rest stay for the next poll.
std::vector<halvex::request::ShowToast> FileExports::poll() {
    std::vector<halvex::request::ShowToast> toasts;
    std::erase_if(pending_, [&](Waiting& w) {
        files::DialogPoll answer = files::poll_dialog(w.handle);
        if (std::holds_alternative<files::Pending>(answer)) return false;
        if (auto toast = finish(answer, w.request)) toasts.push_back(std::move(*toast));
        return true;
    });
    return toasts;
}

// The first chooser and the first prompts seen are kept; later contexts do not replace them.
void ExportFlow::follow(const halvex::PluginCtx& ctx) {
    if (!chooser_ && ctx.file_chooser) chooser_ = *ctx.file_chooser;  // the context is this call's
    if (!prompts_) prompts_ = ctx.path_prompts;
}

// Moves the contents out of the actions and empties the list, so the caller can fill it again and
// nothing is carried out twice.
void ExportFlow::apply(halvex::PluginCtx& ctx, std::vector<views::ViewAction>& actions) {
    for (views::ViewAction& action : actions) {
        std::visit(hvx_core::overloaded{
                       [&](halvex::request::ShowToast& t) { ctx.request(std::move(t)); },
                       [&](halvex::request::OpenDecoder& d) { ctx.request(std::move(d)); },
                       [&](views::SaveFileAction& s) { save(std::move(s)); },
                   },
                   action);
    }
    actions.clear();
}

// The toasts are wrapped as view actions so that they reach the shell through apply.
void ExportFlow::step(halvex::PluginCtx& ctx) {
    std::vector<views::ViewAction> toasts;
    for (halvex::request::ShowToast& t : exports_.poll()) toasts.emplace_back(std::move(t));
    apply(ctx, toasts);
}

files::Host ExportFlow::host() const {
    return {chooser_, hvx_core::RepaintHandle(hvx_core::repaint_waker(repaint_)), prompts_};
}

}  // namespace mqtt_ui::plugin
