// A real pointer tap on the X display, as a player's mouse makes one: the
// pointer moves to the given screen point and the first button goes down and
// up there. The window tests tap the host's own window with it.
//
//   x_tap X Y      (on $DISPLAY)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: x_tap X Y\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x_tap: cannot open the display %s\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
    return 1;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "x_tap: the display has no XTEST extension\n");
    XCloseDisplay(display);
    return 1;
  }
  const int x = std::stoi(argv[1]), y = std::stoi(argv[2]);
  const auto pause = [display] {
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  };
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  pause();
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  pause();
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
