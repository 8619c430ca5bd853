// The recording writer: one thread per recording ("mqtt-recording") that creates the recording's
// folder, turns every queued packet into a pcapng block and CSV lines, keeps the manifest current,
// stops at the size limit and ends the recording as complete or failed. Its progress is only in the
// shared status and in the folder.
//
// The folder is new for every recording (a taken name gets "-2", "-3" ...), owner-only (0700), and its
// files are created new and owner-only (0600) without following links: traffic recordings may hold
// credentials and payloads that other users of the computer must not read.
#pragma once

#include <mqtt_engine/recording/manifest.hpp>
#include <mqtt_engine/recording/queue.hpp>
#include <mqtt_engine/recording_status.hpp>

#include <hvx_core/result.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace mqtt_engine::recording {

struct RecordingJob {
    Manifest manifest;
    std::shared_ptr<RecordingQueue> queue;
    std::filesystem::path dir;  // the recordings directory; the folder is made in it
    std::shared_ptr<RecordingStatus> status;
};

struct WriterTiming {
    std::chrono::milliseconds wait{500};
    std::chrono::seconds flush{1};
    std::chrono::seconds manifest{5};
};

void recording_writer(RecordingJob job, WriterTiming timing = {});

// Creates `dir`/`name`, or the first free "{name}-{n}" from 2 on: never an existing folder. The
// folder's name, or the operating system's error text.
hvx_core::Result<std::string> create_recording_folder(const std::filesystem::path& dir, const std::string& name);

}  // namespace mqtt_engine::recording
