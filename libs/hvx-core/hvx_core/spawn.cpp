#include <hvx_core/spawn.hpp>

#include <hvx_core/log.hpp>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace hvx_core {

namespace {

// An aborted Asio task ends with Asio's "operation aborted", whose category (Asio's own system
// category) does not map to the standard conditions: compare the operating system's number.
bool is_cancellation(const std::error_code& code) {
    if (code == std::errc::operation_canceled) return true;
    return code.value() == ECANCELED && std::string_view(code.category().name()) == "asio.system";
}

}  // namespace

void log_task_end(std::string_view target, std::string_view name, std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::system_error& e) {
        if (is_cancellation(e.code())) {
            HVX_DEBUG(target, "task cancelled", {"task", name});
            return;
        }
        HVX_ERROR(target, "task failed", {"task", name}, {"error", e.what()});
    } catch (const std::exception& e) {
        HVX_ERROR(target, "task failed", {"task", name}, {"error", e.what()});
    } catch (...) {
        HVX_ERROR(target, "task failed", {"task", name}, {"error", "an exception of unknown type"});
    }
}

}  // namespace hvx_core
