// An opened recording for the views look: ten minutes of a tank level and two pump speeds from a
// run the app did not close, with dropped chunks and one bad line of values.csv, on its chart or
// on its trace list.
#pragma once

#include "ua_messages.hpp"

#include <opc_ui/recordings/recording_view.hpp>
#include <opc_ui/recordings/page.hpp>

#include <tessel_ui/ui.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace opc_ui_test {

// Builds a fixed recording in memory and draws its page, with no file, server or recorder
// involved. reset() fills a LoadedRecording, turns it into the shared read-only view and picks the
// tab. draw() then hands the same loaded state and action list to the page on each call, so
// reset() must come first to give the page a recording.
struct RecordingLookScene {
    opc_ui::recordings::Loaded loaded;
    std::vector<opc_ui::action::UiAction> actions;

    void reset(opc_ui::recordings::RecordingTab tab) {
        namespace library = opc_engine::recording::library;
        constexpr std::int64_t start = 1'767'016'920'000;
        library::LoadedRecording r;
        auto& m = r.summary.manifest;
        m.server = "plc";
        m.server_name = "Line 3 PLC";
        m.started_ms = start;
        // The state stays Recording and ended_ms is left unset, which is how a run that nobody
        // closed looks on disk.
        m.state = opc_engine::RecordingState::Recording;
        m.dropped_chunks = 14;
        r.summary.folder = "/home/engineer/.local/share/halvex/opcua/recordings/plc-2612291402";
        r.summary.bytes = 1'843'200;
        r.series = {series("ns=2;s=Tank.Level", "Level", "m", [](double t) { return 2.4 + 0.6 * std::sin(t / 90); }),
                    series("ns=2;s=Intake.P101.Speed", "Speed", "rpm", [](double t) { return 1450 + 25 * std::sin(t / 40); }),
                    series("ns=2;s=Intake.P102.Speed", "Speed", "rpm", [](double t) { return 1380 + 40 * std::cos(t / 55); })};
        // series() stamps its points from zero, so they are moved to the start here, once: the
        // last point, 599'000, becomes start + 599 s.
        for (auto& s : r.series)
            for (auto& p : s.points) p.time_ms += start;
        r.value_rows = 1'803;
        r.warnings = {"values.csv line 812: the status \"Gdoo\" is not a status name"};
        r.warning_count = 1;
        using namespace ua_messages;
        const auto chunk = [&](Bytes bytes, std::uint8_t direction, std::uint32_t request, int ms) {
            opc_engine::recording::ChunkRecord c;
            c.bytes = std::move(bytes);
            c.direction = ua::wire::Direction{direction};
            c.request_id = request;
            c.secure_channel_id = 5;
            c.token_id = 7;
            // Seconds and nanoseconds: 130 ms gives one second after the start plus 130'000'000
            // ns.
            c.wall = {start / 1000 + 1, std::uint32_t(ms) * 1'000'000};
            return c;
        };
        // Request 2 is answered 30 ms later, request 3 has no answer, and the response to 4 has no
        // request.
        r.chunks = {chunk(msg(request("ReadRequest", 1, {{"NodesToRead", list({})}}), 2), 0, 2, 100),
                    chunk(msg(request("PublishRequest", 3, {})), 0, 3, 110),
                    chunk(msg(response("ReadResponse", 1, 0, {{"Results", list({})}}), 2), 1, 2, 130),
                    chunk(msg(response("WriteResponse", 2, 0, {{"Results", list({status(0x8034'0000)})}}), 4), 1, 4, 140)};
        // Assigning a whole Loaded also drops what an earlier look left in it, such as chosen
        // series. r is moved from and must not be used below.
        loaded = {.view = std::make_shared<const opc_ui::recordings::RecordingView>(opc_ui::recordings::build_view(std::move(r)))};
        loaded.tab = tab;
        actions.clear();
    }
    void draw(tessel_ui::Ui& ui) { opc_ui::recordings::page(ui, "plc-2612291402", loaded, actions); }

private:
    template <class Wave>
    static opc_engine::recording::library::RecordedSeries series(std::string node, std::string name, std::string unit, Wave wave) {
        opc_engine::recording::library::RecordedSeries s;
        s.node = std::move(node);
        s.name = std::move(name);
        s.unit = std::move(unit);
        s.data_type = "Double";
        s.numeric = true;
        for (int t = 0; t < 600; ++t) s.points.push_back({1000 * t, std::round(wave(t) * 100) / 100});
        s.rows = s.points.size();
        return s;
    }
};

}  // namespace opc_ui_test
