/*
 * Keeps one process-wide pair of filter and sink and turns each record that passes the filter into
 * one line of text for the sink. install publishes the pair under a mutex together with a level
 * bound that enabled can read without locking. emit takes its own reference to the pair, asks the
 * filter, formats the line with the spans open on the calling thread and writes it after the lock
 * is released. Before install, enabled returns false and emit returns without writing.
 */
#include <hvx_core/log.hpp>

#include <atomic>
#include <ctime>
#include <fmt/format.h>
#include <mutex>
#include <shared_mutex>

namespace hvx_core::log {
namespace {

// Published as const and replaced only as a whole, so a thread holding a reference can use it
// without the lock.
struct Subscriber {
    Filter filter;
    std::shared_ptr<Sink> sink;
};

// Guards the `subscriber` pointer, not the object behind it: logging threads share the lock,
// install and uninstall take it alone.
std::shared_mutex subscriber_mutex;
std::shared_ptr<const Subscriber> subscriber;
// Cheap early-out for records no directive can let through: -1 when nothing passes.
std::atomic<int> most_verbose{-1};

// The open spans of this thread, outermost first. Each thread has its own list, so it needs no
// lock, and a new thread starts with none.
thread_local std::vector<SpanInfo> current_spans;

// False when `text` is no level; "off" sets `out` to nullopt.
bool parse_level(std::string_view text, std::optional<Level>& out) {
    static constexpr std::pair<std::string_view, Level> names[] = {
        {"trace", Level::Trace}, {"debug", Level::Debug}, {"info", Level::Info},
        {"warn", Level::Warn},   {"error", Level::Error},
    };
    // Names must match exactly, lower case included: "WARN" is no level.
    for (const auto& [name, level] : names)
        if (text == name) {
            out = level;
            return true;
        }
    if (text != "off") return false;
    out.reset();
    return true;
}

// A module path: identifiers joined by "::".
bool valid_target(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Each text is five characters wide, so that what follows the level lines up from line to line.
const char* level_text(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return " WARN";
        case Level::Info: return " INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "?????";
}

void append_field_value(std::string& out, const Field::Value& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // The debug format quotes the text and escapes it, so a line feed inside a value shows
            // as \n and does not break the line.
            if constexpr (std::is_same_v<V, std::string>) fmt::format_to(std::back_inserter(out), "{:?}", v);
            else fmt::format_to(std::back_inserter(out), "{}", v);
        },
        value);
}

void append_fields(std::string& out, const std::vector<Field>& fields, const char* first_sep) {
    const char* sep = first_sep;
    for (const Field& f : fields) {
        out += sep;
        out += f.name;
        out += '=';
        append_field_value(out, f.value);
        sep = " ";
    }
}

}  // namespace

// One bad item rejects the whole text, not just that item. An empty text gives a filter without
// directives, which lets nothing through.
std::optional<Filter> Filter::parse(std::string_view text) {
    Filter filter;
    while (true) {
        // Without a further comma, find gives npos and substr takes the rest, which makes this the
        // last item.
        std::size_t comma = text.find(',');
        std::string_view item = trim(text.substr(0, comma));
        if (!item.empty()) {
            Directive directive;
            std::size_t eq = item.find('=');
            if (eq == std::string_view::npos) {
                if (!parse_level(item, directive.min_level)) return std::nullopt;
            } else {
                std::string_view target = trim(item.substr(0, eq));
                if (!parse_level(trim(item.substr(eq + 1)), directive.min_level) || !valid_target(target))
                    return std::nullopt;
                directive.target = std::string(target);
            }
            filter.directives_.push_back(std::move(directive));
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return filter;
}

// For the font target both directives match and the longer one decides, so its warnings are
// dropped.
Filter Filter::default_filter() {
    Filter filter;
    filter.directives_.push_back({"", Level::Warn});
    filter.directives_.push_back({"tessel_ui::fonts", Level::Error});
    return filter;
}

// With "warn,halvex::crash=debug", an Info record from halvex::crash matches both directives; the
// longer one wins and 2 >= 1 passes. From any other target only "warn" is left, and 2 >= 3 fails.
// A target that no directive matches is refused.
bool Filter::allows(std::string_view target, Level level) const {
    const Directive* best = nullptr;
    for (const Directive& d : directives_) {
        if (!target.starts_with(d.target)) continue;
        // Later directives of the same length win, as a later setting overrides an earlier one.
        if (!best || d.target.size() >= best->target.size()) best = &d;
    }
    return best && best->min_level && level >= *best->min_level;
}

// More verbose levels have smaller numbers, so this looks for the minimum. An overridden directive
// still counts ("debug,warn" gives Debug), so the result is a bound and `allows` has the last
// word.
std::optional<Level> Filter::max_level() const {
    std::optional<Level> most;
    for (const Directive& d : directives_)
        if (d.min_level && (!most || *d.min_level < *most)) most = d.min_level;
    return most;
}

std::string format_time(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    auto micros = duration_cast<microseconds>(when.time_since_epoch()).count();
    std::int64_t secs = micros / 1'000'000;
    std::int64_t frac = micros % 1'000'000;
    // Division rounds toward zero, so times before 1970 leave a negative remainder. One
    // microsecond before the epoch gives 0 and -1, corrected to second -1 and fraction 999999.
    if (frac < 0) {
        frac += 1'000'000;
        secs -= 1;
    }
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
}

// After the time and level come the spans, outermost first, as in "outer{id=1}:inner: target:
// message key=2". Without spans that part and its space are left out.
std::string format_line(std::chrono::system_clock::time_point when, Level level,
                        const std::vector<SpanInfo>& spans, std::string_view target, std::string_view message,
                        std::span<const Field> fields) {
    std::string out = format_time(when);
    out += ' ';
    out += level_text(level);
    out += ' ';
    if (!spans.empty()) {
        for (const SpanInfo& span : spans) {
            out += span.name;
            if (!span.fields.empty()) {
                out += '{';
                append_fields(out, span.fields, "");
                out += '}';
            }
            out += ':';
        }
        out += ' ';
    }
    out += target;
    out += ": ";
    out += message;
    for (const Field& f : fields) {
        out += ' ';
        out += f.name;
        out += '=';
        append_field_value(out, f.value);
    }
    out += '\n';
    return out;
}

bool install(Filter filter, std::shared_ptr<Sink> sink) {
    std::unique_lock lock(subscriber_mutex);
    if (subscriber) return false;
    // Read before the filter is moved into the subscriber, which would leave nothing reliable to
    // ask.
    auto max = filter.max_level();
    subscriber = std::make_shared<const Subscriber>(Subscriber{std::move(filter), std::move(sink)});
    most_verbose.store(max ? int(*max) : -1, std::memory_order_release);
    return true;
}

void uninstall_for_tests() {
    std::unique_lock lock(subscriber_mutex);
    // An emit already under way holds its own reference, so the sink lives until that write
    // returns.
    subscriber.reset();
    most_verbose.store(-1, std::memory_order_release);
}

bool enabled(Level level, std::string_view target) {
    // Most rejected records end here, at the cost of one atomic load. Passing only means that some
    // directive might allow the level, so the filter is still asked under the lock.
    int most = most_verbose.load(std::memory_order_acquire);
    if (most < 0 || int(level) < most) return false;
    std::shared_lock lock(subscriber_mutex);
    return subscriber && subscriber->filter.allows(target, level);
}

void emit(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
    std::shared_ptr<const Subscriber> sub;
    {
        std::shared_lock lock(subscriber_mutex);
        sub = subscriber;
    }
    // Asked again even after `enabled`, because emit can be called directly and the subscriber may
    // have changed in between.
    if (!sub || !sub->filter.allows(target, level)) return;
    std::string line = format_line(std::chrono::system_clock::now(), level, current_spans, target, message,
                                   std::span<const Field>(fields.begin(), fields.size()));
    // Runs without the lock, so a slow sink does not hold up install, but several threads may be
    // inside write at once.
    sub->sink->write(line);
}

SpanGuard::SpanGuard(std::string name, std::initializer_list<Field> fields) {
    current_spans.push_back(SpanInfo{std::move(name), std::vector<Field>(fields)});
}

// Removes the newest span, whichever guard runs it, so guards must end in reverse order on the
// thread that made them, as local variables do.
SpanGuard::~SpanGuard() { current_spans.pop_back(); }

}  // namespace hvx_core::log
