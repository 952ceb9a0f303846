// Times one user action on a real window from outside, as the user sees it:
// the time from sending the input event to TARGET to the end of the repaint
// it causes in a rectangle of WATCHED (the last change of its pixels before
// they stay still for the quiet time). Only the core X protocol: the
// rectangle is read with GetImage about every millisecond, the event is sent
// to the window.
//
//   qlv-xbench TARGET WATCHED X Y W H key KEYSYM [ctrl]
//   qlv-xbench TARGET WATCHED X Y W H click CX CY
//   qlv-xbench TARGET WATCHED X Y W H wait
//
// WATCHED "root" is the whole screen (a window that opens on top). The quiet
// time is 400 ms, or QLV_XBENCH_QUIET milliseconds (for a window whose first
// showing may pause longer between its steps). Prints the
// milliseconds, or "none" when nothing in the rectangle changed within ten
// seconds; "wait" only waits until the rectangle stays still.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Free {
    void operator()(void *p) const { std::free(p); }
};

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<uint8_t> pixels(xcb_connection_t *x, xcb_window_t window, int16_t left, int16_t top, uint16_t width,
                            uint16_t height)
{
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, left, top, width, height, ~0u);
    std::unique_ptr<xcb_get_image_reply_t, Free> reply(xcb_get_image_reply(x, cookie, nullptr));
    if (!reply) {
        std::fprintf(stderr, "cannot read the window's pixels\n");
        std::exit(2);
    }
    const uint8_t *data = xcb_get_image_data(reply.get());
    return {data, data + xcb_get_image_data_length(reply.get())};
}

xcb_keycode_t keycodeOf(xcb_connection_t *x, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(x);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, Free> map(xcb_get_keyboard_mapping_reply(
        x, xcb_get_keyboard_mapping(x, setup->min_keycode, uint8_t(count)), nullptr));
    if (!map)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int code = 0; code < count; ++code)
        for (int level = 0; level < map->keysyms_per_keycode; ++level)
            if (syms[code * map->keysyms_per_keycode + level] == keysym)
                return xcb_keycode_t(setup->min_keycode + code);
    return 0;
}

xcb_window_t rootOf(xcb_connection_t *x) { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }

// The server's time now, learnt from an empty property change on a window of
// our own: events stamped "current time" would all carry the same stamp, and
// two clicks with one stamp are a double click.
xcb_timestamp_t serverTime(xcb_connection_t *x)
{
    const xcb_window_t own = xcb_generate_id(x);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, own, rootOf(x), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(x, XCB_PROP_MODE_APPEND, own, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(x);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t *event = xcb_wait_for_event(x)) {
        const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (property)
            time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        std::free(event);
        if (property)
            break;
    }
    xcb_destroy_window(x, own);
    return time;
}

void sendKey(xcb_connection_t *x, xcb_window_t window, xcb_keycode_t code, uint16_t state, xcb_timestamp_t time)
{
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = type;
        event.detail = code;
        event.time = time;
        event.root = rootOf(x);
        event.event = window;
        event.state = state;
        event.same_screen = 1;
        xcb_send_event(x, 1, window, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char *>(&event));
    }
}

void sendClick(xcb_connection_t *x, xcb_window_t window, int16_t cx, int16_t cy, xcb_timestamp_t time)
{
    xcb_warp_pointer(x, XCB_NONE, window, 0, 0, 0, 0, cx, cy);
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = type;
        event.detail = 1;
        event.time = time;
        event.root = rootOf(x);
        event.event = window;
        event.event_x = cx;
        event.event_y = cy;
        event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        event.same_screen = 1;
        xcb_send_event(x, 1, window,
                       type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char *>(&event));
    }
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: qlv-xbench TARGET WATCHED X Y W H key KEYSYM [ctrl]\n"
                         "       qlv-xbench TARGET WATCHED X Y W H click CX CY\n"
                         "       qlv-xbench TARGET WATCHED X Y W H wait\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 8)
        usage();
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const xcb_window_t watched =
        std::string(argv[2]) == "root" ? rootOf(x) : xcb_window_t(std::strtoul(argv[2], nullptr, 0));
    const auto left = int16_t(std::atoi(argv[3])), top = int16_t(std::atoi(argv[4]));
    const auto width = uint16_t(std::atoi(argv[5])), height = uint16_t(std::atoi(argv[6]));
    const std::string action = argv[7];
    argv += 1; // the key and click arguments follow the action
    argc -= 1;
    const std::vector<uint8_t> before = pixels(x, watched, left, top, width, height);

    Clock::time_point sent;
    if (action == "key") {
        const xcb_keycode_t code = keycodeOf(x, xcb_keysym_t(std::strtoul(argv[7], nullptr, 0)));
        if (code == 0) {
            std::fprintf(stderr, "no key for keysym %s\n", argv[7]);
            return 2;
        }
        const bool ctrl = argc > 8 && std::string(argv[8]) == "ctrl";
        const xcb_timestamp_t time = serverTime(x);
        sent = Clock::now();
        sendKey(x, window, code, ctrl ? XCB_MOD_MASK_CONTROL : 0, time);
    } else if (action == "click" && argc > 8) {
        const xcb_timestamp_t time = serverTime(x);
        sent = Clock::now();
        sendClick(x, window, int16_t(std::atoi(argv[7])), int16_t(std::atoi(argv[8])), time);
    } else if (action == "wait") {
        sent = Clock::now();
    } else {
        usage();
    }
    xcb_flush(x);

    // The repaint ends with the last change before the pixels stay still.
    const char *quiet = std::getenv("QLV_XBENCH_QUIET");
    const double kQuiet = quiet ? std::atof(quiet) : 400, kGiveUp = 10000;
    std::vector<uint8_t> last = before;
    double changed = -1;
    for (;;) {
        const double now = millisecondsSince(sent);
        if ((changed >= 0 || action == "wait") && now - std::max(changed, 0.0) > kQuiet)
            break;
        if (now > kGiveUp)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(500)); // leaves the server and qlv their share
        std::vector<uint8_t> shown = pixels(x, watched, left, top, width, height);
        if (shown != last) {
            changed = millisecondsSince(sent);
            last = std::move(shown);
        }
    }
    xcb_disconnect(x);
    if (changed < 0)
        std::printf("none\n");
    else
        std::printf("%.2f\n", changed);
    return 0;
}
