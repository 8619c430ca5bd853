// A small coverage-guided fuzzer for targets written against the libFuzzer entry point
// (LLVMFuzzerTestOneInput), for g++ builds. g++ instruments every basic block of the code under
// test with a call to __sanitizer_cov_trace_pc (-fsanitize-coverage=trace-pc); this file, built
// without that flag, turns those calls into an edge map (AFL's scheme: the previous and the current
// block hashed into 64 KiB of hit counters) and keeps every input that reaches an edge or a hit-count
// bucket not seen before. Crashes are left to AddressSanitizer/UBSan, which end the process; the
// input that was running is saved first as "crash-<hash>" in the current folder.
//
//   target [-seconds N] [-runs N] [-max_len N] [-seed N] [CORPUS_DIR | FILE]...
//
// The first folder receives new inputs; files are run once each (replaying a crash).
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <csignal>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

constexpr std::size_t map_size = 1 << 16;
std::array<std::uint8_t, map_size> hits{};      // this run's counters
std::array<std::uint8_t, map_size> seen{};      // buckets seen by any kept input, per edge
thread_local std::uintptr_t previous_block = 0;

std::vector<std::uint8_t> running_input;        // saved on a crash

std::uint8_t bucket(std::uint8_t count) {
    if (count == 0) return 0;
    if (count <= 3) return std::uint8_t(1u << (count - 1));  // 1, 2, 4
    if (count <= 7) return 8;
    if (count <= 15) return 16;
    if (count <= 31) return 32;
    if (count <= 127) return 64;
    return 128;
}

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

std::string hex_name(std::uint64_t h) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

void save_crash() {
    std::string name = "crash-" + hex_name(fnv1a(running_input));
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(running_input.data(), 1, running_input.size(), f);
        std::fclose(f);
        std::fprintf(stderr, "fuzz: the failing input was saved as %s (%zu bytes)\n", name.c_str(),
                     running_input.size());
    }
}

// A target's own check failing (abort) is a finding as much as a sanitizer report.
void on_abort(int sig) {
    save_crash();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs one input; true when it reached something new.
bool run(const std::vector<std::uint8_t>& input) {
    running_input = input;
    hits.fill(0);
    previous_block = 0;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    bool fresh = false;
    for (std::size_t i = 0; i < map_size; ++i) {
        if (!hits[i]) continue;
        std::uint8_t b = bucket(hits[i]);
        if ((seen[i] & b) == 0) {
            seen[i] |= b;
            fresh = true;
        }
    }
    return fresh;
}

class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : rng_(seed) {}

    std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> in, const std::vector<std::vector<std::uint8_t>>& corpus,
                                     std::size_t max_len) {
        int rounds = 1 + int(pick(4));
        for (int r = 0; r < rounds; ++r) step(in, corpus);
        if (in.size() > max_len) in.resize(max_len);
        return in;
    }

private:
    std::size_t pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_) : 0; }

    void step(std::vector<std::uint8_t>& in, const std::vector<std::vector<std::uint8_t>>& corpus) {
        static constexpr std::uint8_t interesting[] = {0x00, 0x01, 0x02, 0x7f, 0x80, 0xfe, 0xff, 0x10, 0x20, 0x40};
        switch (pick(in.empty() ? 2 : 9)) {
            case 0:  // insert random bytes
            {
                std::size_t at = pick(in.size() + 1), n = 1 + pick(8);
                for (std::size_t i = 0; i < n; ++i) in.insert(in.begin() + long(at), std::uint8_t(pick(256)));
                break;
            }
            case 1:  // splice a piece of another input
            {
                if (corpus.empty()) break;
                const auto& other = corpus[pick(corpus.size())];
                if (other.empty()) break;
                std::size_t from = pick(other.size()), n = 1 + pick(other.size() - from);
                std::size_t at = pick(in.size() + 1);
                in.insert(in.begin() + long(at), other.begin() + long(from), other.begin() + long(from + n));
                break;
            }
            case 2: in[pick(in.size())] ^= std::uint8_t(1u << pick(8)); break;
            case 3: in[pick(in.size())] = std::uint8_t(pick(256)); break;
            case 4: in[pick(in.size())] = interesting[pick(sizeof interesting)]; break;
            case 5:  // erase a range
            {
                std::size_t at = pick(in.size()), n = 1 + pick(std::min<std::size_t>(16, in.size() - at));
                in.erase(in.begin() + long(at), in.begin() + long(at + n));
                break;
            }
            case 6: in.resize(pick(in.size() + 1)); break;  // truncate
            case 7:  // add or subtract a small number from a byte
            {
                std::uint8_t& b = in[pick(in.size())];
                b = std::uint8_t(b + (pick(2) ? 1 : -1) * int(1 + pick(16)));
                break;
            }
            case 8:  // duplicate a range
            {
                std::size_t at = pick(in.size()), n = 1 + pick(std::min<std::size_t>(32, in.size() - at));
                std::vector<std::uint8_t> piece(in.begin() + long(at), in.begin() + long(at + n));
                in.insert(in.begin() + long(pick(in.size() + 1)), piece.begin(), piece.end());
                break;
            }
        }
    }

    std::mt19937_64 rng_;
};

}  // namespace

extern "C" void __sanitizer_cov_trace_pc() {
    auto block = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    std::uintptr_t mixed = (block ^ (block >> 16)) * 0x9E3779B97F4A7C15ull;
    hits[(mixed ^ previous_block) & (map_size - 1)]++;
    previous_block = (mixed >> 1) & (map_size - 1);
}

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    double seconds = 60;
    long long max_runs = -1;
    std::size_t max_len = 4096;
    std::uint64_t seed = std::random_device{}();
    std::vector<std::filesystem::path> folders, files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string("0"); };
        if (arg == "-seconds") seconds = std::stod(value());
        else if (arg == "-runs") max_runs = std::stoll(value());
        else if (arg == "-max_len") max_len = std::stoul(value());
        else if (arg == "-seed") seed = std::stoull(value());
        else if (std::filesystem::is_directory(arg)) folders.push_back(arg);
        else files.push_back(arg);
    }
    __sanitizer_set_death_callback(save_crash);
    std::signal(SIGABRT, on_abort);

    if (!files.empty() && folders.empty()) {
        for (const auto& f : files) run(read_bytes(f));
        std::printf("fuzz: ran %zu input files without a failure\n", files.size());
        return 0;
    }

    std::vector<std::vector<std::uint8_t>> corpus;
    for (const auto& folder : folders)
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) corpus.push_back(read_bytes(entry.path()));
    if (corpus.empty()) corpus.push_back({});
    for (const auto& input : corpus) run(input);  // the seeds' coverage is the starting point

    Mutator mutator(seed);
    auto start = std::chrono::steady_clock::now();
    long long execs = 0, kept = 0;
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    double next_report = 10;
    while ((max_runs < 0 || execs < max_runs) && elapsed() < seconds) {
        const auto& parent = corpus[std::size_t(execs) % corpus.size()];
        auto child = mutator.mutate(parent, corpus, max_len);
        ++execs;
        if (run(child)) {
            ++kept;
            if (!folders.empty()) {
                std::ofstream out(folders.front() / hex_name(fnv1a(child)), std::ios::binary);
                out.write(reinterpret_cast<const char*>(child.data()), std::streamsize(child.size()));
            }
            corpus.push_back(std::move(child));
        }
        if (elapsed() >= next_report) {
            std::printf("fuzz: %.0f s, %lld execs, corpus %zu\n", elapsed(), execs, corpus.size());
            std::fflush(stdout);
            next_report += 10;
        }
    }
    std::size_t edges = std::count_if(seen.begin(), seen.end(), [](std::uint8_t b) { return b != 0; });
    std::printf("fuzz: done: %lld execs in %.0f s (%.0f/s), %lld new inputs kept, corpus %zu, %zu edges\n", execs,
                elapsed(), execs / std::max(elapsed(), 1e-9), kept, corpus.size(), edges);
    return 0;
}
