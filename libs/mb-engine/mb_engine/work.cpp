// The standard work of a loop turn on a link: the engine's own exchanges.
#include <mb_engine/conn.hpp>

#include <mb_engine/poll.hpp>
#include <mb_engine/scanner.hpp>
#include <mb_engine/write_path.hpp>

namespace mb_engine::conn {

std::shared_ptr<const Work> Work::standard() {
    static const auto work = std::make_shared<const Work>(Work{conn::poll_cycle, conn::run_job, scanner::step});
    return work;
}

}  // namespace mb_engine::conn
