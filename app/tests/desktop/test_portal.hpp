// A file-chooser portal of the tests' own: it owns org.freedesktop.portal.Desktop on a test bus,
// answers OpenFile and SaveFile like xdg-desktop-portal (a Request object path, then that object's
// Response signal, broadcast so only a subscriber hears it) and records what it was asked.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace halvex_test {

class TestPortal {
public:
    struct Call {
        std::string method;  // "OpenFile" or "SaveFile"
        std::string parent_window;
        std::string title;
        std::optional<std::string> handle_token;
        std::optional<std::string> current_name;
        std::optional<std::string> current_folder;  // without the terminating NUL
        bool current_folder_terminated = false;
        std::vector<std::pair<std::string, std::vector<std::pair<std::uint32_t, std::string>>>> filters;
    };

    struct Behaviour {
        std::uint32_t response = 0;       // 0 chosen, 1 cancelled, 2 failed
        std::vector<std::string> uris{};  // the "uris" result when response is 0
        bool answer = true;               // false: never send Response (the user keeps the dialog open)
        bool own_request_path = false;    // answer with a Request path of its own choosing (older portals)
        bool response_before_reply = false;
    };

    explicit TestPortal(std::string bus_address);
    ~TestPortal();
    TestPortal(const TestPortal&) = delete;
    TestPortal& operator=(const TestPortal&) = delete;

    // Empty once the portal owns its name on the bus; else why it could not.
    const std::string& error() const { return error_; }
    void set_behaviour(Behaviour behaviour);
    std::vector<Call> calls() const;
    // Request.Close calls received, by object path.
    std::vector<std::string> closed() const;
    bool wait_for_calls(std::size_t count, std::chrono::milliseconds timeout) const;
    bool wait_for_close(std::chrono::milliseconds timeout) const;

private:
    void serve(void* connection, void* add_match_monitor);

    std::string address_;
    std::string error_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Behaviour behaviour_;
    std::vector<Call> calls_;
    std::vector<std::string> closed_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace halvex_test
