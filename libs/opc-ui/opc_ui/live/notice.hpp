// What the OPC UA side tells the user. In passing, a toast the application shows: the flows of a
// frame collect notices, and once per frame they go to the application as toast requests. And the
// attention notices the finished connection rows raise, which the status bar, the explorer and the
// server pages list.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <halvex/plugin_ctx.hpp>
#include <halvex/records.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::live {

// A toast's accent: muted, success, warning, error, accent, or none (the icon decides).
using ToastTone = halvex::Tone;

using Requests = std::vector<halvex::PluginRequest>;

// A toast without a tone of its own, as the frame's notices are: the icon's colour shows. The body
// may be empty; the icon is one glyph of the icon font as its UTF-8 text.
halvex::request::ShowToast toast(std::string title, std::string body, std::string_view icon);

// A refusal: the warning sign and the warning tone, straight into the requests.
void warning_notice(Requests& requests, std::string title, std::string detail);

// Moves every notice of `notices`, in order, into `requests`, leaving the list empty.
void move_notices(std::vector<halvex::request::ShowToast>& notices, Requests& requests);

// The attention notices of the rows, in row order, then sorted stably by severity.
std::vector<ConnNotice> row_notices(const std::vector<ConnSnapshot>& rows);

}  // namespace opc_ui::live
