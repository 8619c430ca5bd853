// The MQTT exports' Save dialogs: an export prepares its bytes, the user picks the path in the
// host's file chooser (the suggested name filled in) and the plug-in writes them there once the
// answer comes, polled every frame. A cancel does nothing; a failure becomes an error toast.
#pragma once

#include <mqtt_ui/views/view_action.hpp>

#include <halvex/file_dialogs.hpp>

#include <string>
#include <vector>

namespace mqtt_ui {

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

// The error toast of a failed export.
halvex::request::ShowToast export_failed(std::string detail);

}  // namespace mqtt_ui
