# The offline step's size check on a small made-up build: every art set's
# copy is weighed, and the build stops naming each set over the limit, even
# one the build itself does not run.
#   cmake -DWRITER=<write_offline.cmake> -DWORK=<scratch folder> -P offline_limit_test.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/dist/assets")
string(REPEAT "x" 100 shell)
file(WRITE "${WORK}/dist/index.html" "${shell}")
string(REPEAT "p" 50 small)
file(WRITE "${WORK}/dist/assets/atlas-boot-1111111111.webp" "${small}")
string(REPEAT "q" 500 large)
file(WRITE "${WORK}/dist/assets/atlas-boot-3333333333.webp" "${large}")
file(WRITE "${WORK}/set-pages.json"
  "{\"1\":{\"pages\":[\"atlas-boot-1111111111.webp\"],\"twins\":[]},\"3\":{\"pages\":[\"atlas-boot-3333333333.webp\"],\"twins\":[]}}")
file(WRITE "${WORK}/worker.js" "const LIST = /*@OFFLINE_LIST@*/ null;\n")

function(write_offline limit out_rc out_text)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DDIST_DIR=${WORK}/dist -DWORKER=${WORK}/worker.js -DGAME_VERSION=0.0.1
            -DSET_PAGES=${WORK}/set-pages.json -DOFFLINE_LIMIT=${limit} -P "${WRITER}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# expect("<an if() condition>" "<what is wrong when it fails>")
function(expect condition message)
  cmake_language(EVAL CODE "if(NOT (${condition}))\n message(FATAL_ERROR [==[${message}]==])\n endif()")
endfunction()

# Set 1 holds 150 bytes, set 3 600: a limit of 400 passes the first and stops on the second.
write_offline(400 rc text)
expect("NOT rc EQUAL 0" "a set over the limit did not stop the build:\n${text}")
expect("text MATCHES \"set 1: 150; set 3: 600;\"" "every set's figure is not printed:\n${text}")
expect("text MATCHES \"art set 3 holds 600 bytes\"" "the set over the limit is not named:\n${text}")
expect("NOT text MATCHES \"art set 1 holds\"" "a set under the limit is named as over it:\n${text}")

# With room for both the list and the worker are written.
write_offline(600 rc text)
expect("rc EQUAL 0" "sets at the limit stopped the build:\n${text}")
expect("EXISTS \"${WORK}/dist/sw.js\"" "no service worker was written")
file(READ "${WORK}/dist/sw.js" worker)
expect("worker MATCHES \"atlas-boot-3333333333.webp\"" "the worker's list lacks a page:\n${worker}")
