#include "panic_hook.hpp"

#include "crash_report.hpp"
#include "symbolize.hpp"

#include <hvx_core/log.hpp>
#include <hvx_core/thread.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fmt/format.h>
#include <memory>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace halvex::crash {
namespace {

constexpr const char* log_target = "halvex::crash";
constexpr int fatal_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int max_frames = 128;

struct HookState {
    std::filesystem::path folder;
    std::optional<std::string> home;
    std::terminate_handler previous_terminate = nullptr;
    struct sigaction previous_actions[NSIG] = {};
};

HookState* hook = nullptr;  // set once by install_panic_hook, never freed

// A thread that already reported its panic must not report again when the chain ends in abort().
thread_local bool reported = false;

// New threads inherit the kernel name of the thread that created them, so only a name given through
// hvx_core counts; the process's first thread is "main".
std::string thread_display_name() {
    if (::getpid() == static_cast<pid_t>(::gettid())) return "main";
    std::string name = hvx_core::given_thread_name();
    return name.empty() ? "(unnamed)" : name;
}

std::string exception_message(std::exception_ptr error, bool& is_text) {
    is_text = true;
    if (!error) return "terminate called without an active exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        return s ? s : "";
    } catch (...) {
        is_text = false;
        return "(not a text)";
    }
}

void on_terminate() {
    bool is_text = true;
    std::string message = exception_message(std::current_exception(), is_text);
    if (!reported) panic_hook({std::move(message), is_text, "(unknown)"});
    if (hook && hook->previous_terminate) hook->previous_terminate();
    std::abort();
}

void on_reporter_panic(const hvx_core::PanicInfo& info) { panic_hook(info); }

// Where the faulting instruction lies, from the interrupted context.
std::string fault_location(void* context) {
    if (!context) return "(unknown)";
    auto* uc = static_cast<ucontext_t*>(context);
    void* pc = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
    auto names = symbolize({pc});
    return names.empty() || names[0].location == "<unknown>" ? "(unknown)" : names[0].location;
}

// A report normally takes well under a second; a handler still busy after this is stuck.
constexpr unsigned report_limit_s = 5;

void on_fatal_signal(int sig, siginfo_t* info, void* context) {
    // Best effort: formatting and file writes are not async-signal-safe, and a report is worth the
    // risk. They can wait forever, though: an abort for a damaged heap comes with the allocator's
    // lock held, and the report's first allocation would wait on it. The alarm's default action
    // ends the process then, without a report rather than never.
    ::alarm(report_limit_s);
    if (!reported) {
        std::string message = fmt::format("fatal signal {} ({})", sigabbrev_np(sig) ? sigabbrev_np(sig) : "?",
                                          sigdescr_np(sig) ? sigdescr_np(sig) : "unknown");
        // A signal sent with kill() or sigqueue() (si_code <= 0) carries the sender's pid where a
        // fault carries its address: name the sender, and give no address that is really a pid.
        const bool sent = info && info->si_code <= 0;
        if (sent && info->si_pid != getpid()) message += fmt::format(" sent by process {}", info->si_pid);
        else if (!sent && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL))
            message += fmt::format(" at address {}", info ? info->si_addr : nullptr);
        panic_hook({std::move(message), true, fault_location(context)});
    }
    // Chain: restore what was there before and deliver the signal again.
    if (hook) sigaction(sig, &hook->previous_actions[sig], nullptr);
    else signal(sig, SIG_DFL);
    raise(sig);
}

void install_alternate_stack() {
    // A stack overflow leaves no stack for the handler; give it one of its own (main thread).
    // Symbolizing the stack reads ELF and DWARF data, which needs far more than SIGSTKSZ. Mapped
    // rather than allocated and filled: its pages cost memory only once a crash touches them.
    constexpr std::size_t size = std::size_t(4) << 20;
    static void* const stack = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return;
    stack_t ss{};
    ss.ss_sp = stack;
    ss.ss_size = size;
    sigaltstack(&ss, nullptr);
}

}  // namespace

std::string capture_backtrace() {
    void* frames[max_frames];
    int count = ::backtrace(frames, max_frames);
    if (count <= 0) return "unsupported backtrace";
    auto names = symbolize(std::vector<void*>(frames, frames + count));
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += '\n';
        out += fmt::format("{:>4}: {}\n             at {}", i, names[i].function, names[i].location);
    }
    return out;
}

void panic_hook(const hvx_core::PanicInfo& info) {
    reported = true;
    CrashReport report;
    report.location = info.location;
    report.message = info.message_is_text ? cut_message(info.message) : "(not a text)";
    report.backtrace = capture_backtrace();
    report.thread = thread_display_name();

    // One clock reading names the file and dates the text.
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::uint64_t secs = now.count() < 0 ? 0 : std::uint64_t(std::chrono::duration_cast<std::chrono::seconds>(now).count());

    if (hook) {
        std::string text = format_crash_report(report, secs, hook->home);
        std::error_code ec;
        std::filesystem::create_directories(hook->folder, ec);
        if (!ec) {
            write_crash_report(hook->folder, secs, text);
            prune_crash_reports(hook->folder);
        }
    }
    HVX_ERROR(log_target, fmt::format("panic at {}: {}", report.location, report.message));
}

void install_panic_hook(std::filesystem::path crash_folder, std::optional<std::string> home_text,
                        std::terminate_handler previous_terminate) {
    if (hook) return;
    hook = new HookState{std::move(crash_folder), std::move(home_text), previous_terminate, {}};
    std::set_terminate(on_terminate);
    hvx_core::set_panic_reporter(on_reporter_panic);

    install_alternate_stack();
    struct sigaction action{};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : fatal_signals) sigaction(sig, &action, &hook->previous_actions[sig]);
}

}  // namespace halvex::crash
