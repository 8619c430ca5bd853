// A connection dialog's Get endpoints through a real engine, waited for as the dialog's frame
// would see it arrive: the request sent for the form's address, the answer put into the form.
#pragma once

#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/shared.hpp>

#include <hvx_core/unicode_text.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>

namespace opc_ui_test {

// Waits on the engine's own changes, at most 60 s.
template <class F>
bool wait_for(const opc_ui::live::LiveLink& live, F&& holds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (live.shared->read(holds)) return true;
        live.shared->changed.wait_for(std::chrono::milliseconds(100));
    }
    return live.shared->read(holds);
}

// Sends the dialog's Get endpoints for `url` and puts the answer into the form, as the dialog's
// frame does when it arrives.
inline ::testing::AssertionResult fetch_endpoints(opc_ui::connection_dialog::NewConn& dialog,
                                                  opc_ui::live::LiveLink& live) {
    namespace nc = opc_ui::connection_dialog;
    namespace shared = opc_engine::engine::shared;
    nc::get_endpoints(dialog, live, nc::Resume::Nothing);
    if (!dialog.endpoints_request) return ::testing::AssertionFailure() << "nothing was sent";
    const opc_engine::RequestId request = *dialog.endpoints_request;
    if (!wait_for(live, [&](const shared::State& s) { return s.results.contains(request); }))
        return ::testing::AssertionFailure() << "no answer";
    auto entry = live.shared->take_result(request);
    const auto* reply = std::get_if<shared::EndpointsReply>(&entry->outcome);
    if (!reply) return ::testing::AssertionFailure() << "the answer is no endpoint list";
    dialog.endpoints_request.reset();
    dialog.form.endpoints = nc::endpoints_from_reply(std::string(hvx_core::unicode::trim(dialog.form.url)), *reply);
    return ::testing::AssertionSuccess();
}

}  // namespace opc_ui_test
