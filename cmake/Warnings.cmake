# Common compile options for every target of the project.
add_library(twr_options INTERFACE)
target_compile_options(twr_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers
  # The intrusive lists overlay node pointers on list headers.
  -fno-strict-aliasing)
set(TWR_ENGINE_WARNINGS -Wconversion -Wsign-conversion)
if(TWR_WERROR)
  target_compile_options(twr_options INTERFACE -Werror)
endif()
if(TWR_SANITIZE)
  target_compile_options(twr_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(twr_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(twr_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# twr_engine_library(name folder [LINKS ...]): one static library from every
# .cpp of a source folder.
function(twr_engine_library name folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC twr_options ${ARG_LINKS})
    # The engine converts between sample widths, positions and byte counts
    # everywhere: every narrowing or sign change there is written as a cast.
    target_compile_options(${name} PRIVATE ${TWR_ENGINE_WARNINGS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE twr_options ${ARG_LINKS})
  endif()
endfunction()

# twr_test(name folder LINKS ... [ENV ...] [PROPERTIES ...]): one GoogleTest
# runner from the .cpp files of tests/<folder>, registered with CTest; the
# PROPERTIES go to every test of the runner.
function(twr_test name folder)
  cmake_parse_arguments(ARG "" "" "LINKS;ENV;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE twr_options ${ARG_LINKS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The environment reaches both test discovery and every test through
  # `cmake -E env` as the runner's launcher. LeakSanitizer skips the leaks
  # of other libraries listed in tests/lsan.supp.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;TWR_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;${ARG_ENV}")
  # Parameterised tests are named by their name generators; the printed
  # parameter values (byte dumps of the case records) stay out of the names,
  # so that a test keeps its name from build to build.
  if(ARG_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  endif()
endfunction()
