// A recording written to disk by the plug-in's recorder, then read back as the recordings page
// reads it: a tank level and a pump speed sampled once a second, and a short session of messages.
// Tests change its manifest afterwards to stand for recordings that ended badly.
#pragma once

#include "ua_messages.hpp"

#include <opc_ui/recordings/recording_view.hpp>

#include <opc_engine/recording/manifest.hpp>
#include <opc_engine/recording/recorder_feed.hpp>
#include <opc_engine/recording/writer.hpp>

#include <hvx_core/channel.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace opc_ui_test {

inline constexpr std::int64_t recorded_start_ms = 1'700'000'000'000;

struct RecordedFile {
    std::filesystem::path folder;

    // `seconds` values of each item, one a second, and four messages unless `with_traffic` is false.
    static RecordedFile write(const std::filesystem::path& root, const std::string& name, int seconds = 10,
                              bool with_traffic = true) {
        namespace recording = opc_engine::recording;
        using namespace ua_messages;
        std::filesystem::create_directories(root);
        recording::RecorderJob job;
        job.queue = std::make_shared<recording::RecorderQueue>(hvx_core::QueueLimits{recording::recorder_queue_capacity});
        job.root = root;
        job.name = name;
        job.manifest.version = recording::manifest_version;
        job.manifest.name = name;
        job.manifest.server = "plc";
        job.manifest.server_name = "Line 3 PLC";
        job.manifest.policy = "None";
        job.manifest.mode = "None";
        job.manifest.started_ms = recorded_start_ms;
        job.namespaces = {"http://opcfoundation.org/UA/", "urn:plant"};
        const opc_core::NodeId level{1, std::string("Tank.Level")};
        const opc_core::NodeId speed{1, std::string("Pump.Speed")};
        job.items = {{level, {"Level", "m"}}, {speed, {"Speed", "rpm"}}};
        job.status = std::make_shared<recording::RecordingStatus>(name, recorded_start_ms);
        const auto offer = [&](recording::RecorderMsg m) {
            EXPECT_EQ(job.queue->offer(std::move(m)), hvx_core::Offered::Queued);
        };
        for (int s = 0; s < seconds; ++s) {
            const auto value = [](double v) {
                opc_core::DataValue d;
                d.value = opc_core::Value{opc_core::Variant{v}};
                d.status = 0;
                return d;
            };
            offer(recording::msg::Values{{{level, value(2.5 + 0.25 * s)}, {speed, value(1400 + 10 * s)}},
                                         recorded_start_ms + 1000 * s});
        }
        if (with_traffic) {
            const auto chunk = [](Bytes bytes, std::uint8_t direction, std::uint32_t request, int ms) {
                recording::ChunkRecord r;
                r.bytes = std::move(bytes);
                r.direction = ua::wire::Direction{direction};
                r.request_id = request;
                r.secure_channel_id = 5;
                r.token_id = 7;
                r.wall = {recorded_start_ms / 1000 + 1, std::uint32_t(ms) * 1'000'000};
                return recording::msg::Chunk{std::move(r)};
            };
            offer(chunk(msg(request("ReadRequest", 1, {{"NodesToRead", list({})}}), 2), 0, 2, 100));
            offer(chunk(msg(request("PublishRequest", 3, {})), 0, 3, 110));
            offer(chunk(msg(response("ReadResponse", 1, 0, {{"Results", list({})}}), 2), 1, 2, 130));
            offer(chunk(msg(response("WriteResponse", 2, 0, {{"Results", list({status(0x8034'0000)})}}), 4), 1, 4, 140));
        }
        job.queue->close();
        const auto status = job.status;
        recording::run_recorder(std::move(job));  // the queue is closed: it writes everything, saves and ends
        EXPECT_EQ(status->phase, recording::RecordingPhase::Saved);
        // The recorder closes it at the wall clock's time; the tests want the same run time always.
        RecordedFile file{root / name};
        auto m = file.manifest();
        m.ended_ms = recorded_start_ms + 1000 * std::max(seconds, 1);
        file.rewrite(m);
        return file;
    }

    opc_engine::Manifest manifest() const {
        auto m = opc_engine::recording::parse_manifest(hvx_test::read_text(folder / opc_engine::recording::manifest_file));
        EXPECT_TRUE(m.has_value());
        return m ? *m : opc_engine::Manifest{};
    }
    void rewrite(const opc_engine::Manifest& m) const { ASSERT_TRUE(opc_engine::recording::write_manifest(folder, m)); }

    // Read back on this thread, as the reader thread does.
    opc_ui::recordings::Loaded open() const {
        auto [send, receive] = hvx_core::channel<opc_ui::recordings::LoadResult>();
        opc_ui::recordings::load_thread(folder, send, hvx_core::RepaintHandle([] {}));
        auto got = receive.try_recv();
        EXPECT_EQ(got.status, hvx_core::RecvStatus::Value);
        if (got.status != hvx_core::RecvStatus::Value) return {};
        auto* view = std::get_if<std::shared_ptr<const opc_ui::recordings::RecordingView>>(&*got.value);
        EXPECT_TRUE(view) << std::get<std::string>(*got.value);
        return view ? opc_ui::recordings::Loaded{.view = *view} : opc_ui::recordings::Loaded{};
    }
};

}  // namespace opc_ui_test
