// The game module's entry point on the web: the boot module loads this
// module and calls start() with its boot handle.
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

extern "C" {

#ifdef __EMSCRIPTEN__
EMSCRIPTEN_KEEPALIVE
#endif
int jamboree_start() {
  std::puts("Cinderwick Jamboree client started");
  return 0;
}

}
