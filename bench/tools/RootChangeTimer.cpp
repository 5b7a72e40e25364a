// Times wallpaper changes of a running vistrello on the X server in $DISPLAY,
// from the moment a change is asked for to the new root picture (the
// _XROOTPMAP_ID property being set), two ways, interleaved:
//   cycle   the running program's own Cycle!: F9 pressed on its window (XTest)
//   --next  a whole `vistrello --next` process, from its start
// and prints the median and spread of each and the ratio of the medians. A
// third series, a whole `vistrello --status` process from start to end, is
// what the command line adds alone: the process start and one round trip.
// Usage: root_change_timer PROGRAM RUNS   (the program's window must be shown)

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::string Title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 256), nullptr);
    std::string title;
    if (reply)
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return title;
}

// The mapped top-level window titled "Vistrello".
std::optional<xcb_window_t> FindWindow(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return std::nullopt;
    std::optional<xcb_window_t> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t* attributes
            = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (mapped && (Title(c, children[i], netName, utf8) == "Vistrello"
                || Title(c, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == "Vistrello"))
            found = children[i];
    }
    std::free(tree);
    return found;
}

// Waits for the root picture property to be set; false after 30 s.
bool WaitForRootChange(xcb_connection_t* c, xcb_atom_t rootPixmap)
{
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == rootPixmap;
            std::free(event);
            if (changed)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(c))
            return false;
        pollfd readable {xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left));
    }
}

// Everything sent so far has reached the server; old events are dropped.
void Drain(xcb_connection_t* c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        std::free(event);
}

struct Summary {
    double Median, Low, High;
};

Summary Summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return {median, times.front(), times.back()};
}

// A whole `PROGRAM OPTION` process, from its start to the moment the root
// picture changes (`waitForRoot`) or to its end; nullopt when it failed.
std::optional<double> TimeProcess(xcb_connection_t* c, xcb_atom_t rootPixmap, const std::string& program,
    const char* option, bool waitForRoot)
{
    Drain(c);
    const auto start = Clock::now();
    pid_t pid = 0;
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(option), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const int error = ::posix_spawn(&pid, args[0], &quiet, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (error != 0)
        return std::nullopt;
    const bool changed = !waitForRoot || WaitForRootChange(c, rootPixmap);
    double elapsed = Ms(Clock::now() - start).count();
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!waitForRoot)
        elapsed = Ms(Clock::now() - start).count();
    if (!changed || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: root_change_timer PROGRAM RUNS\n");
        return 2;
    }
    const std::string program = argv[1];
    const int runs = std::atoi(argv[2]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "root_change_timer: no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t rootPixmap = Atom(c, "_XROOTPMAP_ID");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const auto window = FindWindow(c, root);
    if (!window) {
        std::fprintf(stderr, "root_change_timer: no window titled Vistrello is shown\n");
        return 1;
    }
    // F9's keycode.
    xcb_keycode_t f9 = 0;
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(c,
            xcb_get_keyboard_mapping(c, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1), nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(map) && f9 == 0; ++i) {
            if (syms[i] == 0xFFC6)
                f9 = static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
        }
        std::free(map);
    }

    std::vector<double> cycle, next, status;
    for (int run = 0; run < runs; ++run) {
        // The program's own Cycle!, from the key press.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, *window, XCB_CURRENT_TIME);
        Drain(c);
        auto start = Clock::now();
        xcb_test_fake_input(c, XCB_KEY_PRESS, f9, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, f9, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
        if (!WaitForRootChange(c, rootPixmap)) {
            std::fprintf(stderr, "root_change_timer: Cycle! changed nothing\n");
            return 1;
        }
        cycle.push_back(Ms(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        // A whole `vistrello --next`, from its start.
        const auto asked = TimeProcess(c, rootPixmap, program, "--next", true);
        if (!asked) {
            std::fprintf(stderr, "root_change_timer: vistrello --next failed\n");
            return 1;
        }
        next.push_back(*asked);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        const auto roundTrip = TimeProcess(c, rootPixmap, program, "--status", false);
        if (!roundTrip) {
            std::fprintf(stderr, "root_change_timer: vistrello --status failed\n");
            return 1;
        }
        status.push_back(*roundTrip);
    }
    xcb_disconnect(c);

    const Summary own = Summarise(cycle), asked = Summarise(next);
    std::printf("  %-22s median %7.1f ms  (min %.1f, max %.1f)\n", "Cycle! (F9, in program)", own.Median, own.Low,
        own.High);
    std::printf("  %-22s median %7.1f ms  (min %.1f, max %.1f)\n", "vistrello --next", asked.Median, asked.Low,
        asked.High);
    const Summary roundTrip = Summarise(status);
    std::printf("  %-22s median %7.1f ms  (min %.1f, max %.1f)\n", "vistrello --status", roundTrip.Median,
        roundTrip.Low, roundTrip.High);
    std::printf("  ratio --next / Cycle!  %.2fx over %d interleaved runs each\n", asked.Median / own.Median, runs);
    return 0;
}
