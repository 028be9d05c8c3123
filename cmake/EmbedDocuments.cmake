# jamboree_embed_documents(<target> BASE <dir> DOCUMENTS <file>...)
#
# Parses the KDL documents at build time with kdlc and compiles their ready
# node trees into a static library <target>. Each document is registered
# under "kdl:" + its path relative to BASE with backslash separators, for
# example kdl:content\symbols.kdl. A syntax error fails the build.
function(jamboree_embed_documents target)
  cmake_parse_arguments(ARG "" "BASE" "DOCUMENTS" ${ARGN})
  if(JAMBOREE_KDLC)
    set(kdlc "${JAMBOREE_KDLC}")
    set(kdlc_dep "${JAMBOREE_KDLC}")
  else()
    set(kdlc $<TARGET_FILE:kdlc>)
    set(kdlc_dep kdlc)
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}.list")
  set(lines "")
  foreach(doc IN LISTS ARG_DOCUMENTS)
    file(RELATIVE_PATH rel "${ARG_BASE}" "${doc}")
    string(APPEND lines "${doc}\t${rel}\n")
  endforeach()
  file(GENERATE OUTPUT "${list_file}" CONTENT "${lines}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${kdlc} --list "${list_file}" --out "${out}"
    DEPENDS ${ARG_DOCUMENTS} ${kdlc_dep} "${list_file}"
    COMMENT "Compiling KDL documents into ${target}"
    VERBATIM)
  add_library(${target} STATIC "${out}")
  target_link_libraries(${target} PUBLIC jamboree_kdl)
endfunction()
