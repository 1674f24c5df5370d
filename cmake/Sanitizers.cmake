# Instrumentation for the whole build, off by default.
#
#   -DQUENMARK_SANITIZE=address,undefined  AddressSanitizer (with leak checks)
#                                          and UndefinedBehaviorSanitizer
#   -DQUENMARK_SANITIZE=thread             ThreadSanitizer
#   -DQUENMARK_FUZZERS=ON                  coverage for libFuzzer and the fuzz
#                                          targets of fuzz/ (clang only)
#
# Undefined behaviour is not recovered from: the first report ends the
# program, so the test that met it fails instead of printing and passing.
# tools/sanitized-tests.sh builds and runs the tests this way.
set(QUENMARK_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
option(QUENMARK_FUZZERS "Build the libFuzzer targets of fuzz/ (needs clang)" OFF)

if(QUENMARK_SANITIZE)
  string(REPLACE "," ";" quenmark_sanitizers "${QUENMARK_SANITIZE}")
  foreach(sanitizer IN LISTS quenmark_sanitizers)
    if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "QUENMARK_SANITIZE: unknown sanitizer '${sanitizer}' (address, undefined, thread)")
    endif()
  endforeach()
  if("thread" IN_LIST quenmark_sanitizers AND "address" IN_LIST quenmark_sanitizers)
    message(FATAL_ERROR "QUENMARK_SANITIZE: thread and address cannot be combined; use two build folders")
  endif()
  add_compile_options(-fsanitize=${QUENMARK_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUENMARK_SANITIZE})
  if("undefined" IN_LIST quenmark_sanitizers)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

if(QUENMARK_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUENMARK_FUZZERS needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
