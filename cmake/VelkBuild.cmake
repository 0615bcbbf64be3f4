# Helpers shared by every folder: libraries, programs, tests and fuzz targets.

# A shared library with the suite's rpath: its neighbours in the same folder are found first.
function(velk_shared_library target)
  cmake_parse_arguments(A "" "OUTPUT_NAME" "SOURCES;LIBS;PUBLIC_LIBS;INCLUDES" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  if(A_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_libraries(${target} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
  if(A_INCLUDES)
    target_include_directories(${target} PUBLIC ${A_INCLUDES})
  endif()
  # clang links the sanitizer runtime into the fuzz programs only, so their libraries
  # leave its symbols undefined.
  if(NOT FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# A program in bin/ that finds the suite's libraries in ../lib.
function(velk_program target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN/../lib" INSTALL_RPATH "$ORIGIN/../lib")
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()

# A GoogleTest program registered as one ctest test.
#   velk_test(name SOURCES ... LIBS ... LABELS unit|integration|x11|slow
#             [ENVIRONMENT K=V ...] [RESOURCE_LOCK lock] [RUN_SERIAL] [TIMEOUT s])
function(velk_test name)
  cmake_parse_arguments(A "RUN_SERIAL" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  # A fuzz build still declares the tests, so that folders may set their properties, but
  # builds none of them.
  if(FUZZ)
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  else()
    add_executable(${name} ${A_SOURCES})
  endif()
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Test helpers shared between folders live under platform/ (tulk/tests, hosts/tests, ...).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(env "VELK_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "VELK_BINARY_DIR=${CMAKE_BINARY_DIR}"
          "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
          ${A_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}" TIMEOUT ${A_TIMEOUT}
                       ENVIRONMENT "${env}")
  if(A_RUN_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
  endif()
  if(A_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${A_RESOURCE_LOCK})
  endif()
endfunction()

# A libFuzzer target, built only with -DFUZZ=ON. CORPUS names a folder of seed files; the
# target's kept corpus is fuzz/corpus/<name>/. scripts/fuzz runs every target listed in
# fuzzers.txt for a bounded time, from both.
function(velk_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name} ${CMAKE_BINARY_DIR}/bin/${name} ${A_CORPUS}\n")
endfunction()
