// Smoke-test helper: asks the window whose WM_CLASS is the given class to close, the way a window
// manager's close button does (a WM_DELETE_WINDOW client message). Exits 1 when no such window exists.
//   x11_close <class>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

Window find_by_class(Display* display, Window window, const char* wanted) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
        bool match = hint.res_class && std::strcmp(hint.res_class, wanted) == 0;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        if (match) return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = find_by_class(display, children[i], wanted);
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11_close <class>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_close: no display\n");
        return 2;
    }
    Window window = find_by_class(display, DefaultRootWindow(display), argv[1]);
    if (!window) {
        std::fprintf(stderr, "x11_close: no window of class %s\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
