// Structured logging: records with a level, a target (the module path of the code that logs), a
// message and named fields, filtered by directives ("warn,halvex::crash=debug") and written as one
// line each by a sink. Until a sink is installed, nothing is logged.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hvx_core::log {

enum class Level : std::uint8_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4 };

// One named value of a record. Text values are written quoted.
struct Field {
    using Value = std::variant<std::string, std::int64_t, std::uint64_t, double, bool>;
    std::string name;
    Value value;

    Field(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Field(std::string n, std::string_view v) : name(std::move(n)), value(std::string(v)) {}
    Field(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    Field(std::string n, bool v) : name(std::move(n)), value(v) {}
    Field(std::string n, double v) : name(std::move(n)), value(v) {}
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    Field(std::string n, I v) : name(std::move(n)) {
        if constexpr (std::is_signed_v<I>) value = std::int64_t(v);
        else value = std::uint64_t(v);
    }
};

// A span a record happened in: a name and its fields, written "name{a=1 b=\"x\"}:".
struct SpanInfo {
    std::string name;
    std::vector<Field> fields;
};

// Which records pass. Each directive names a target prefix (empty for every target) and the lowest
// level it lets through (none for "off"); the directive with the longest matching prefix decides.
class Filter {
public:
    struct Directive {
        std::string target;
        std::optional<Level> min_level;  // nullopt: off
    };

    // Parses "level" and "target=level" items separated by commas; empty items are skipped.
    // nullopt when an item does not parse.
    static std::optional<Filter> parse(std::string_view text);

    // Warnings and errors from every target; only errors from the toolkit's font loading.
    static Filter default_filter();

    bool allows(std::string_view target, Level level) const;

    // The most verbose level any directive lets through; nullopt when nothing passes.
    std::optional<Level> max_level() const;

    const std::vector<Directive>& directives() const { return directives_; }

private:
    std::vector<Directive> directives_;
};

// Receives each formatted line (with its line feed). Called from any thread that logs.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(std::string_view line) = 0;
};

// "2026-01-31T08:15:02.123456Z": UTC, six fractional digits.
std::string format_time(std::chrono::system_clock::time_point when);

// One record as one line of the log file, ending in a line feed.
std::string format_line(std::chrono::system_clock::time_point when, Level level,
                        const std::vector<SpanInfo>& spans, std::string_view target, std::string_view message,
                        std::span<const Field> fields);

// Installs the process-wide filter and sink. False (and nothing changes) when one is installed.
bool install(Filter filter, std::shared_ptr<Sink> sink);

// Removes the installed subscriber; for tests only.
void uninstall_for_tests();

// True when a record of this level and target would be written.
bool enabled(Level level, std::string_view target);

// Writes one record when the filter lets it through.
void emit(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields = {});

// Enters a span on this thread for the lifetime of the guard.
class SpanGuard {
public:
    explicit SpanGuard(std::string name, std::initializer_list<Field> fields = {});
    ~SpanGuard();
    SpanGuard(const SpanGuard&) = delete;
    SpanGuard& operator=(const SpanGuard&) = delete;
};

}  // namespace hvx_core::log

// The message is built only when the record passes the filter.
#define HVX_LOG(level, target, message, ...)                                                \
    do {                                                                                    \
        if (::hvx_core::log::enabled((level), (target)))                                    \
            ::hvx_core::log::emit((level), (target), (message), {__VA_ARGS__});             \
    } while (false)

#define HVX_TRACE(target, message, ...) HVX_LOG(::hvx_core::log::Level::Trace, target, message, __VA_ARGS__)
#define HVX_DEBUG(target, message, ...) HVX_LOG(::hvx_core::log::Level::Debug, target, message, __VA_ARGS__)
#define HVX_INFO(target, message, ...) HVX_LOG(::hvx_core::log::Level::Info, target, message, __VA_ARGS__)
#define HVX_WARN(target, message, ...) HVX_LOG(::hvx_core::log::Level::Warn, target, message, __VA_ARGS__)
#define HVX_ERROR(target, message, ...) HVX_LOG(::hvx_core::log::Level::Error, target, message, __VA_ARGS__)
