# Writes dist/offline.json (every file of the build with the first 8 bytes of
# its SHA-256 and its size, the files needed to start, no packs) and the
# service worker dist/sw.js with that list inside it. Run by
# src/web/CMakeLists.txt as `cmake -P` with DIST_DIR, WORKER (the worker's
# source) and GAME_VERSION, after everything else is in the build; with
# SET_PAGES (every art set's pages, written by artpack) and OFFLINE_LIMIT it
# also stops the build when the offline copy of any art set holds more than
# OFFLINE_LIMIT bytes.
cmake_minimum_required(VERSION 3.20)

function(write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

file(GLOB_RECURSE paths RELATIVE "${DIST_DIR}" "${DIST_DIR}/*")
list(REMOVE_ITEM paths "sw.js" "offline.json")
# Hidden files (a folder's .keep) are not the game's.
list(FILTER paths EXCLUDE REGEX "(^|/)\\.")
list(SORT paths)

set(entries "")
set(shell "\"index.html\",\"offline.json\"")
set(ids "")
foreach(path IN LISTS paths)
  if(path MATCHES "[\"\\\\]")
    message(FATAL_ERROR "offline list: the file name \"${path}\" cannot be listed; rename it")
  endif()
  file(SHA256 "${DIST_DIR}/${path}" sha)
  string(SUBSTRING "${sha}" 0 16 hash)
  file(SIZE "${DIST_DIR}/${path}" size)
  set("size_${path}" ${size})
  string(APPEND entries "\"${path}\":[\"${hash}\",${size}],")
  string(APPEND ids "${path} ${hash} ${size}\n")
  # What the game needs to start: the page, its manifest and icons, the
  # fonts and the script modules.
  if(path MATCHES "^(manifest\\.webmanifest|[^/]+\\.png|icons/[^/]+\\.png|fonts/[^/]+\\.woff2|[^/]+\\.(js|wasm)|assets/[^/]+\\.js)$"
     AND NOT path STREQUAL "og.png")
    string(APPEND shell ",\"${path}\"")
  endif()
endforeach()

# The offline copy a player keeps: every listed file but the list itself and
# the atlas pages of the other art sets (the client's own rule), WebP pages
# only, as the client fetches them unless a page asks for ASTC.
function(offline_copy_bytes set_key out)
  set(total 0)
  string(JSON count LENGTH "${set_pages}" "${set_key}" "pages")
  set(own "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON page GET "${set_pages}" "${set_key}" "pages" ${i})
    list(APPEND own "assets/${page}")
  endforeach()
  foreach(path IN LISTS paths)
    if(path MATCHES "^assets/atlas-[A-Za-z0-9_-]+\\.(webp|astc)$" AND NOT path IN_LIST own)
      continue()
    endif()
    math(EXPR total "${total} + ${size_${path}}")
  endforeach()
  set(${out} ${total} PARENT_SCOPE)
endfunction()

if(SET_PAGES AND OFFLINE_LIMIT)
  file(READ "${SET_PAGES}" set_pages)
  # A phone downloads the set nearest its pixel density, so every set's copy
  # must fit, not only the one this build runs.
  string(JSON set_count LENGTH "${set_pages}")
  math(EXPR last "${set_count} - 1")
  set(figures "")
  set(over "")
  foreach(i RANGE ${last})
    string(JSON key MEMBER "${set_pages}" ${i})
    offline_copy_bytes("${key}" bytes)
    string(APPEND figures " set ${key}: ${bytes};")
    if(bytes GREATER OFFLINE_LIMIT)
      string(APPEND over " art set ${key} holds ${bytes} bytes;")
    endif()
  endforeach()
  message(STATUS "Offline copy in bytes (limit ${OFFLINE_LIMIT}):${figures}")
  if(over)
    message(FATAL_ERROR "offline list: over the limit of ${OFFLINE_LIMIT}:${over} "
                        "make the largest files smaller (game.wasm, audio/, assets/)")
  endif()
endif()

# The build's id follows from its files, so an unchanged build keeps its id.
string(SHA256 id "${ids}")
string(SUBSTRING "${id}" 0 16 version)

# The list names itself too: its hash is the build's id (its own digest
# cannot be written inside it) and its size is found by trying until it holds.
set(size 0)
foreach(try RANGE 4)
  set(text "{\"version\":\"${version}\",\"game\":\"${GAME_VERSION}\",\"files\":{${entries}\"offline.json\":[\"${version}\",${size}]},\"shell\":[${shell}],\"packs\":[]}\n")
  string(LENGTH "${text}" length)
  if(length EQUAL size)
    break()
  endif()
  set(size ${length})
endforeach()
if(NOT length EQUAL size)
  message(FATAL_ERROR "offline list: its own size would not settle")
endif()
write_if_changed("${DIST_DIR}/offline.json" "${text}")

file(READ "${WORKER}" worker)
string(STRIP "${text}" list)
string(REPLACE "/*@OFFLINE_LIST@*/ null" "${list}" worker "${worker}")
write_if_changed("${DIST_DIR}/sw.js" "${worker}")
