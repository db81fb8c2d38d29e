# pelora_module(NAME <target> DIRS <dir>... [DEPS <target>...] [TEST_DEPS <target>...])
#
# One library per module, built from every .cpp below its folders. Tests sit beside the code
# they test (foo_test.cpp next to foo.cpp) and go into <target>_tests; benchmarks (foo_bench.cpp)
# go into <target>_bench when PELORA_BENCH is on. TSAN marks modules whose tests start the
# network thread: `./dev test --tsan` runs those under ThreadSanitizer. Files named main.cpp are left to the module's
# own executables.
#
# The test executables of TSAN modules join `pelora_tsan_tests`, the one target the
# ThreadSanitizer tree builds. In the sanitizer trees the test files themselves are compiled
# without optimisation: the code under test keeps the tree's level, and the test bodies, which
# run once, compile in about two thirds of the time. With clang they also precompile the headers
# nearly every test file parses (PELORA_PCH); GCC at these flags spends its time in the back
# end, and loading its precompiled headers costs about what the parse saves, so it goes without.

# GoogleTest and the standard headers are in every test file; Asio and nlohmann/json come in
# through the network, server and layout headers that most of the larger tests include.
set(PELORA_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <cstdint> <filesystem> <functional> <map> <memory> <mutex> <optional>
  <string> <string_view> <thread> <vector>
  <boost/asio/io_context.hpp> <boost/asio/ip/tcp.hpp> <boost/asio/write.hpp>
  <nlohmann/json.hpp>)

if(NOT TARGET pelora_tsan_tests)
  add_custom_target(pelora_tsan_tests)
endif()

function(pelora_module)
  cmake_parse_arguments(M "TSAN" "NAME" "DIRS;DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  set(sources)
  set(tests)
  set(benches)
  foreach(dir ${M_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(f ${found})
      get_filename_component(base ${f} NAME)
      set(skip FALSE)
      foreach(ex ${M_EXCLUDE})
        if(f MATCHES "${ex}")
          set(skip TRUE)
        endif()
      endforeach()
      if(skip OR base STREQUAL "main.cpp")
        continue()
      elseif(base MATCHES "_test\\.cpp$")
        list(APPEND tests ${f})
      elseif(base MATCHES "_bench\\.cpp$")
        list(APPEND benches ${f})
      else()
        list(APPEND sources ${f})
      endif()
    endforeach()
  endforeach()

  add_library(${M_NAME} STATIC ${sources})
  target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} Threads::Threads)
  target_compile_definitions(${M_NAME} PUBLIC
    PELORA_EDITION=${PELORA_EDITION}
    PELORA_RESOURCE_DIR="${PELORA_RESOURCE_DIR}"
    PELORA_GENERATED_RESOURCE_DIR="${PELORA_GENERATED_RESOURCE_DIR}")

  if(PELORA_TESTS AND tests)
    add_executable(${M_NAME}_tests ${tests})
    target_link_libraries(${M_NAME}_tests PRIVATE ${M_NAME} ${M_TEST_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    # One label per module; modules that start threads get "<name>_tsan", which `ctest -L tsan`
    # matches (gtest_discover_tests cannot pass a list of labels through).
    set(label ${M_NAME})
    if(M_TSAN)
      set(label ${M_NAME}_tsan)
    endif()
    gtest_discover_tests(${M_NAME}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label})
    if(M_TSAN)
      add_dependencies(pelora_tsan_tests ${M_NAME}_tests)
    endif()
    if(PELORA_SANITIZE OR PELORA_TSAN)
      target_compile_options(${M_NAME}_tests PRIVATE -O0)
    endif()
    if(PELORA_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_precompile_headers(${M_NAME}_tests PRIVATE ${PELORA_TEST_PCH_HEADERS})
    endif()
  endif()
  if(PELORA_BENCH AND benches)
    add_executable(${M_NAME}_bench ${benches})
    target_link_libraries(${M_NAME}_bench PRIVATE ${M_NAME} ${M_TEST_DEPS} benchmark::benchmark benchmark::benchmark_main)
  endif()
endfunction()
