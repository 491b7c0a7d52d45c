// Start-up of Halvern against a minimal Qt Widgets window (MinimalWindow.cpp:
// a main window with a menu bar and a list, of the same size and window
// flags, built with the same flags), side by side in one run under a
// private Xvfb: the time from the start of the process until its
// first window is mapped and painted (the window's pixels are no longer the
// black of an unpainted window), and the peak resident memory until then and
// 300 ms after. The two programs are started in turn, and each figure is the
// median of the runs. Run as
//   build/bench/app/BenchStartUp [RUNS]   (default 21; Xvfb must be installed)
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Sample {
    double msToMap = 0;
    double msToPaint = 0;
    long peakKb = 0;
};

// Whether the window shows anything but one colour: on a black screen an
// unpainted window is all black.
bool painted(xcb_connection_t* x, xcb_window_t window)
{
    const xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    if (!geometry)
        return false;
    const uint16_t width = geometry->width, height = geometry->height;
    free(const_cast<xcb_get_geometry_reply_t*>(geometry));
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
    if (!image)
        return false;
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    const int count = xcb_get_image_data_length(image) / 4;
    bool varied = false;
    for (int i = 1; i < count && !varied; ++i)
        varied = (pixels[i] & 0xffffff) != (pixels[0] & 0xffffff);
    free(image);
    return varied;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const std::string& folder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args, envs;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env)
        envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
    const std::string previous = fs::current_path();
    fs::current_path(folder);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envs.data());
    posix_spawn_file_actions_destroy(&actions);
    fs::current_path(previous);
    return error == 0 ? pid : -1;
}

// Starts a private Xvfb and returns its display number, or -1.
int startXvfb(pid_t& pid)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                          "1024x768x24", "-nolisten",  "tcp",      nullptr};
    const int error =
        posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        return -1;
    }
    char buffer[16] = {};
    pollfd p{fds[0], POLLIN, 0};
    ssize_t n = 0;
    if (poll(&p, 1, 10000) > 0)
        n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    return n > 0 ? std::atoi(buffer) : -1;
}

// One start: until the first top-level window maps, then 300 ms more.
bool measure(xcb_connection_t* x, const std::vector<std::string>& argv, const std::string& display,
             const std::string& folder, Sample& sample)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(argv, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}, folder);
    if (pid < 0)
        return false;
    const auto since = [start] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    bool mapped = false;
    xcb_window_t window = 0;
    const int fd = xcb_get_file_descriptor(x);
    while (!mapped && Clock::now() - start < std::chrono::seconds(20)) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !mapped) {
                mapped = true;
                window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                sample.msToMap = since();
            }
            free(event);
        }
    }
    bool shown = false;
    while (mapped && !shown && Clock::now() - start < std::chrono::seconds(20)) {
        shown = painted(x, window);
        if (shown)
            sample.msToPaint = since();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    sample.peakKb = usage.ru_maxrss;
    // Drain what the ending windows sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (xcb_generic_event_t* event = xcb_poll_for_event(x))
        free(event);
    return shown;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    const fs::path build = self.parent_path().parent_path();
    const std::string halvern = build / "src/app/Halvern";
    const std::string minimal = self / "MinimalWindow";

    // A working folder like the demo's, its tool written afresh at every start.
    const fs::path folder =
        fs::temp_directory_path() / ("halvern-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy(HALVERN_DEMO_DATA, folder / "data", fs::copy_options::recursive);

    pid_t xvfb = -1;
    const int number = startXvfb(xvfb);
    if (number < 0) {
        std::fprintf(stderr, "cannot start Xvfb (scripts/setup --test installs it)\n");
        fs::remove_all(folder);
        return 2;
    }
    const std::string display = ":" + std::to_string(number);
    xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::vector<double> timeH, timeM, mapH, mapM, memH, memM;
    int failures = 0;
    // One start of each first, not counted: the files' pages come into the cache.
    for (int i = -1; i < runs; ++i) {
        for (const bool isHalvern : {i % 2 == 0, i % 2 != 0}) {
            Sample sample;
            fs::remove(folder / "data/poweroff");
            if (!measure(x, {isHalvern ? halvern : minimal}, display, folder.string(), sample)) {
                ++failures;
                continue;
            }
            if (i < 0)
                continue;
            (isHalvern ? timeH : timeM).push_back(sample.msToPaint);
            (isHalvern ? mapH : mapM).push_back(sample.msToMap);
            (isHalvern ? memH : memM).push_back(double(sample.peakKb));
        }
    }
    xcb_disconnect(x);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    fs::remove_all(folder);
    if (timeH.empty() || timeM.empty()) {
        std::fprintf(stderr, "no window was mapped (%d failed starts)\n", failures);
        return 1;
    }
    const double th = median(timeH), tm = median(timeM), mh = median(memH), mm = median(memM);
    std::printf("runs of each: %zu (failed starts: %d)\n", timeH.size(), failures);
    std::printf("time to mapped window:  Halvern %.1f ms, minimal window %.1f ms\n", median(mapH),
                median(mapM));
    std::printf("time to visible window: Halvern %.1f ms, minimal window %.1f ms (mapped and "
                "painted)\n",
                th, tm);
    std::printf("peak resident memory:   Halvern %.1f MB, minimal window %.1f MB\n", mh / 1024,
                mm / 1024);
    const auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::make_pair(v[v.size() / 4], v[v.size() * 3 / 4]);
    };
    const auto [h1, h3] = spread(timeH);
    const auto [m1, m3] = spread(timeM);
    std::printf("quartiles of the times: Halvern %.1f-%.1f ms, minimal window %.1f-%.1f ms\n", h1,
                h3, m1, m3);
    std::printf("start-up time ratio:    %.3f (target <= 1.05)\n", th / tm);
    std::printf("memory ratio:           %.3f (target <= 1.08)\n", mh / mm);
    return 0;
}
