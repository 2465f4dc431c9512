// Runs a fuzz entry point over the files of the folders (or the files) named on the
// command line, as the fuzzer would, without it: the ordinary test run replays every input
// that once found a fault. A hang or a blow-up fails as it fails the fuzzer: each input
// gets a time limit (a watchdog ends the process) and the process a memory limit.
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Far above what any input takes when its reader is bounded (a few tenths of a second at
// its cap), below what an unbounded one takes on the inputs kept (seconds: a reply of a
// million lines that held the chart window took five). Under the sanitizers the limit is
// what those 2 s cost there: readers at their caps took up to about 6 times as long (a
// feed title of 10 MiB of '&': 1.2 s of processor time against 0.23 s), so an input that
// passes 15 s is one a normal build reads in over 2.5 s, never one merely sanitized.
int seconds_per_input() {
    if (const char* s = std::getenv("QB_FUZZ_REPLAY_SECONDS")) return std::max(1, std::atoi(s));
    return kSanitized ? 15 : 2;
}

// Address space for the whole process: Qt and the parser's own tables fit many times over;
// a table sized from a forged length does not. AddressSanitizer reserves terabytes of
// shadow memory, so there its own limits are used instead (see __asan_default_options).
constexpr rlim_t kAddressSpace = rlim_t(4) << 30;

// The program folders of the inputs go into a folder of this run, removed however the run
// ends: an input that fails may leave files behind (a huge sparse one among them).
std::filesystem::path g_scratch;

void remove_scratch() {
    std::error_code ec;
    if (!g_scratch.empty()) std::filesystem::remove_all(g_scratch, ec);
}

extern "C" void on_abort(int) {
    remove_scratch();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

class Watchdog {
public:
    explicit Watchdog(int seconds) : seconds_(seconds), thread_([this] { run(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void start(const std::string& name) {
        std::lock_guard lock(m_);
        name_ = name;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
        armed_ = true;
        cv_.notify_all();
    }
    void done() {
        std::lock_guard lock(m_);
        armed_ = false;
    }

private:
    void run() {
        std::unique_lock lock(m_);
        while (!stop_) {
            if (!armed_) {
                cv_.wait(lock);
                continue;
            }
            const auto deadline = deadline_;
            if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && armed_ && deadline_ == deadline) {
                std::fprintf(stderr, "FAIL %s: still running after %d s\n", name_.c_str(), seconds_);
                std::fflush(stderr);
                remove_scratch();
                _exit(1);
            }
        }
    }
    int seconds_;
    std::mutex m_;
    std::condition_variable cv_;
    std::string name_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace

extern "C" const char* __asan_default_options() {
    return "hard_rss_limit_mb=3072:max_allocation_size_mb=2048";
}

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else if (fs::is_regular_file(p)) {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs found\n");
        return 1;
    }
    std::string scratch = (fs::temp_directory_path() / "qb-fuzz-replay-XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    g_scratch = scratch;
    setenv("TMPDIR", scratch.c_str(), 1);
    std::signal(SIGABRT, on_abort);
    if (!kSanitized) {
        const rlimit limit{kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &limit);
    }
    Watchdog watchdog(seconds_per_input());
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto started = std::chrono::steady_clock::now();
        watchdog.start(p.string());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        watchdog.done();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        std::printf("ok %s (%zu bytes, %lld ms)\n", p.string().c_str(), bytes.size(), static_cast<long long>(ms.count()));
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    remove_scratch();
    return 0;
}
