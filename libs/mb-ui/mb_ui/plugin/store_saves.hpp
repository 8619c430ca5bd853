// The saves a frame's pages, dialogs and menus ask of the store: a connection saved, a connection
// removed, a register map saved. The store changes at once where the pages read it back, the file
// writes run on the store's writer after the frame, and each save's outcome comes back on a later
// frame (the writer wakes the window) to the code that asked, which shows it as it would have.
//
// The connection list is written whole, one write at a time: a write takes the list as it stands
// when it starts and settles every change made before that moment. A change made while a write
// runs waits for the next one. When a write fails, the changes it settled are undone in the store,
// newest first: a replaced connection is put back as it was (unless a later change replaced it
// again), an appended one stays listed for the caller to drop, a removed one was never taken out.
// So the store and the file agree after every write the writer ends.
#pragma once

#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/store/writer.hpp>

#include <mb_engine/profile.hpp>

#include <mb_core/map.hpp>

#include <hvx_core/result.hpp>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::plugin {

struct ViewCtx;

// What runs on the window thread once a save's write ended, with the store already changed to
// match: `written` is the write's outcome (or why it was refused before writing).
using AfterWrite = std::function<void(const hvx_core::Status& written, ViewCtx& view)>;

class StoreSaves {
public:
    StoreSaves(store::ConnectionStore& store, store::Writer::Write write, std::function<void()> wake);

    // Replaces the connection of the profile's id in place, or appends it, and queues the list's write.
    void save_connection(mb_engine::ConnectionProfile profile, AfterWrite then);
    // Queues the write of the list without `id`; the store drops it once that write succeeded.
    void remove_connection(std::string id, AfterWrite then);
    // Queues the write of `map` into the maps folder as `file`; the store holds it once written.
    void save_map(std::string file, mb_core::Map map, AfterWrite then);

    // After the frame: hands the queued map writes to the writer, and the list's when none runs.
    void start();

    struct Outcome {
        AfterWrite then;
        hvx_core::Status written;
    };
    // The saves whose writes ended (or were refused), in the order asked, with the store changed
    // to match them; starts the list's next write when changes wait for one.
    std::vector<Outcome> take();

    // No save queued, running or with an outcome not yet taken.
    bool idle() const { return queued_.empty() && maps_.empty() && jobs_.empty() && refused_.empty(); }
    // Writes behind the queued ones and waits: for the callers that answer at once.
    hvx_core::Status write_now(const std::filesystem::path& file, std::string text) {
        return writer_.write_and_wait(file, std::move(text));
    }
    // At exit: hands over every save still queued (the list's too, behind a list write that runs)
    // and waits up to `bound` for the writes to end.
    void finish(std::chrono::milliseconds bound);

private:
    struct ListChange {
        std::string id;
        std::optional<mb_engine::ConnectionProfile> saved;   // the profile put in; none for a removal
        std::optional<mb_engine::ConnectionProfile> before;  // the profile it replaced
        AfterWrite then;
    };
    struct MapSave {
        std::string file;
        mb_core::Map map;
        AfterWrite then;
    };
    // One write handed to the writer: the list with the changes it settles, or one map.
    struct Job {
        std::vector<ListChange> changes;
        std::optional<MapSave> map;
    };
    void start_list();
    // The list as a write that settles `changes` puts it on disk: the store's, without the removals.
    std::vector<mb_engine::ConnectionProfile> list_with(const std::vector<ListChange>& changes) const;
    void settle(Job job, const hvx_core::Status& written, std::vector<Outcome>& out);
    void refuse(AfterWrite then, hvx_core::Status why);

    store::ConnectionStore& store_;
    std::function<void()> wake_;
    store::Writer writer_;
    std::vector<ListChange> queued_;  // changes no write has taken yet
    std::vector<MapSave> maps_;       // map saves not yet handed over
    std::deque<Job> jobs_;            // handed to the writer, in its order
    bool list_running_ = false;
    std::vector<Outcome> refused_;    // refused before writing, for the next `take`
};

}  // namespace mb_ui::plugin
