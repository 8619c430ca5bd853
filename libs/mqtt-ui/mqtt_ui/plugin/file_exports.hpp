// The MQTT exports' Save dialogs: an export prepares its bytes, the user picks the path in the
// host's file chooser (the suggested name filled in) and the plug-in writes them there once the
// answer comes, polled every frame. A cancel does nothing; a failure becomes an error toast.
#pragma once

#include <mqtt_ui/views/view_action.hpp>

#include <halvex/file_dialogs.hpp>
#include <halvex/plugin_ctx.hpp>

#include <hvx_core/repaint.hpp>

#include <memory>

#include <string>
#include <vector>

namespace mqtt_ui::plugin {

class FileExports {
public:
    void start(const halvex::files::Host& host, views::SaveFileAction request);
    // Once per frame: the toasts of the exports answered since the last call, in order.
    std::vector<halvex::request::ShowToast> poll();
    bool busy() const { return !pending_.empty(); }

private:
    struct Waiting {
        halvex::files::DialogHandle handle;
        views::SaveFileAction request;
    };
    std::vector<Waiting> pending_;
};

// What the views hand back for the plug-in to carry out: toasts and decoder openings go to the
// shell, Save dialogs to the exports, whose answers each frame step turns into toasts. It owns the
// exports waiting for the user and the shell's file chooser, taken from the first frame.
class ExportFlow {
public:
    // The chooser wakes the window through `repaint` when it answers.
    explicit ExportFlow(std::shared_ptr<hvx_core::RepaintCell> repaint) : repaint_(std::move(repaint)) {}
    ExportFlow(const ExportFlow&) = delete;
    ExportFlow& operator=(const ExportFlow&) = delete;

    // The shell's chooser and path prompts, from the first frame that has them.
    void follow(const halvex::PluginCtx& ctx);
    // Asks the user where to save, in the shell's chooser.
    void save(views::SaveFileAction request) { exports_.start(host(), std::move(request)); }
    // Carries out the views' requests in order and empties the list.
    void apply(halvex::PluginCtx& ctx, std::vector<views::ViewAction>& actions);
    // The frame's turn: the exports answered since the last frame; a cancel says nothing, the rest
    // say how it went.
    void step(halvex::PluginCtx& ctx);

private:
    halvex::files::Host host() const;

    std::shared_ptr<hvx_core::RepaintCell> repaint_;
    halvex::FileChooser chooser_;
    std::shared_ptr<halvex::files::PathPrompts> prompts_;
    FileExports exports_;
};

// The error toast of a failed export.
halvex::request::ShowToast export_failed(std::string detail);

}  // namespace mqtt_ui::plugin
