// cinderwick-jamboree: the desktop app. One window, the game inside.
#include "host.hpp"

int main(int argc, char** argv) { return jamboree::host::runHost(argc, argv); }
