# Yoga, the flexbox layout engine, built from the C++ sources the pinned npm
# react-native package ships (node_modules comes from `npm ci`, which
# scripts/setup.sh runs). No Yoga source is kept in this repository.
set(JAMBOREE_YOGA_DIR "${PROJECT_SOURCE_DIR}/node_modules/react-native/ReactCommon/yoga" CACHE PATH
    "The folder holding Yoga's yoga/ sources")
if(NOT EXISTS "${JAMBOREE_YOGA_DIR}/yoga/Yoga.h")
  message(FATAL_ERROR "Yoga's sources are missing at ${JAMBOREE_YOGA_DIR}: run scripts/setup.sh (npm ci) first")
endif()
file(GLOB_RECURSE JAMBOREE_YOGA_SOURCES CONFIGURE_DEPENDS "${JAMBOREE_YOGA_DIR}/yoga/*.cpp")
add_library(jamboree_yoga STATIC ${JAMBOREE_YOGA_SOURCES})
target_include_directories(jamboree_yoga SYSTEM PUBLIC "${JAMBOREE_YOGA_DIR}")
target_compile_options(jamboree_yoga PRIVATE -w)
if(EMSCRIPTEN)
  # Emscripten 3.1.6's libc++ has no std::bit_cast; Yoga's value pool needs it.
  target_compile_options(jamboree_yoga PRIVATE -include "${PROJECT_SOURCE_DIR}/cmake/bit_cast_shim.hpp")
endif()
