# jamboree_browser_lab(<name> EXPORT <createX> LIBS <libs...> METHODS <runtime methods...>)
# A lab for the browser tests: tests/browser/lab/<name>.cpp built into an ES6
# module at build/web/lab/<name>.js (not shipped), whose factory is <createX>.
function(jamboree_browser_lab name)
  if(NOT JAMBOREE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "EXPORT" "LIBS;METHODS" ${ARGN})
  add_executable(${name} "${PROJECT_SOURCE_DIR}/tests/browser/lab/${name}.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lab" SUFFIX ".js")
  list(TRANSFORM ARG_METHODS PREPEND "'")
  list(TRANSFORM ARG_METHODS APPEND "'")
  list(JOIN ARG_METHODS "," methods)
  target_link_options(${name} PRIVATE -sMODULARIZE=1 -sEXPORT_ES6=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
    -sEXPORT_NAME=${ARG_EXPORT} "-sEXPORTED_FUNCTIONS=['_malloc','_free']" "-sEXPORTED_RUNTIME_METHODS=[${methods}]")
endfunction()
