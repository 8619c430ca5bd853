// What the OPC UA side tells the user. In passing, a toast the application shows: the flows of a
// frame collect notices, and once per frame they go to the application as toast requests. And the
// attention notices the finished connection rows raise, which the status bar, the explorer and the
// server pages list.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <halvex/plugin_ctx.hpp>
#include <halvex/records.hpp>

#include <string>
#include <vector>

namespace opc_ui::live {

// A toast's accent: muted, success, warning, error, accent, or none (the icon decides).
using ToastTone = halvex::Tone;

struct ToastNotice {
    std::string title;
    std::string detail;  // may be empty
    std::string icon;    // one glyph of the icon font as its UTF-8 text
    friend bool operator==(const ToastNotice&, const ToastNotice&) = default;
};

using Requests = std::vector<halvex::PluginRequest>;

halvex::request::ShowToast toast_request(ToastNotice notice, ToastTone tone);

// A refusal: the warning sign and the warning tone, straight into the requests.
void warning_notice(Requests& requests, std::string title, std::string detail);

// Moves every notice of `notices`, in order, into `requests` as toasts without a tone, leaving the
// list empty.
void move_notices(std::vector<ToastNotice>& notices, Requests& requests);

// The attention notices of the rows, in row order, then sorted stably by severity.
std::vector<ConnNotice> row_notices(const std::vector<ConnSnapshot>& rows);

}  // namespace opc_ui::live
