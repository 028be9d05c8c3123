# Writes dist/index.html, dist/assets/boot-{hash}.js and dist/fonts/.
# Run by src/boot/CMakeLists.txt as `cmake -P` with SOURCE_DIR, DIST_DIR,
# FONTS_DIR, ART_TITLE_PAGES (may be empty), ART_RESOLUTION and GAME_MODULE.
cmake_minimum_required(VERSION 3.20)

# Writes only when the bytes change, so the desktop host's packer sees no change.
function(write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

set(pages "{}")
if(ART_TITLE_PAGES)
  if(NOT EXISTS "${ART_TITLE_PAGES}")
    message(FATAL_ERROR "the title page table ${ART_TITLE_PAGES} is missing; the art pipeline writes it")
  endif()
  file(READ "${ART_TITLE_PAGES}" pages)
  string(STRIP "${pages}" pages)
endif()

file(READ "${SOURCE_DIR}/boot.js" boot)
string(REPLACE "/*@ART_TITLE_PAGES@*/ {}" "${pages}" boot "${boot}")
string(REPLACE "/*@ART_RESOLUTION@*/ 1" "${ART_RESOLUTION}" boot "${boot}")
string(REPLACE "@GAME_MODULE@" "${GAME_MODULE}" boot "${boot}")

# The boot module's name carries its content hash, like every file under assets/.
string(SHA256 hash "${boot}")
string(SUBSTRING "${hash}" 0 10 hash)
set(boot_name "boot-${hash}.js")
file(MAKE_DIRECTORY "${DIST_DIR}/assets" "${DIST_DIR}/fonts")
file(GLOB stale "${DIST_DIR}/assets/boot-*.js")
foreach(old IN LISTS stale)
  get_filename_component(old_name "${old}" NAME)
  if(NOT old_name STREQUAL boot_name)
    file(REMOVE "${old}")
  endif()
endforeach()
write_if_changed("${DIST_DIR}/assets/${boot_name}" "${boot}")

file(READ "${SOURCE_DIR}/index.html" page)
string(REPLACE "@BOOT_MODULE@" "${boot_name}" page "${page}")
string(REPLACE "@MODULE_PRELOADS@" "<link rel=\"modulepreload\" href=\"./${GAME_MODULE}\">" page "${page}")
write_if_changed("${DIST_DIR}/index.html" "${page}")

# The four faces the page declares, Latin subsets from @fontsource.
set(faces
  "bungee/files/bungee-latin-400-normal.woff2=bungee.woff2"
  "yellowtail/files/yellowtail-latin-400-normal.woff2=yellowtail.woff2"
  "barlow-semi-condensed/files/barlow-semi-condensed-latin-500-normal.woff2=barlow-500.woff2"
  "barlow-semi-condensed/files/barlow-semi-condensed-latin-700-normal.woff2=barlow-700.woff2")
foreach(face IN LISTS faces)
  string(REPLACE "=" ";" parts "${face}")
  list(GET parts 0 from)
  list(GET parts 1 to)
  if(NOT EXISTS "${FONTS_DIR}/${from}")
    message(FATAL_ERROR "font ${FONTS_DIR}/${from} is missing; run scripts/setup.sh (npm ci)")
  endif()
  file(COPY_FILE "${FONTS_DIR}/${from}" "${DIST_DIR}/fonts/${to}" ONLY_IF_DIFFERENT)
endforeach()
file(COPY_FILE "${SOURCE_DIR}/fonts-README.md" "${DIST_DIR}/fonts/README.md" ONLY_IF_DIFFERENT)
