# Every folder adds itself: a folder with a CMakeLists.txt below src/, tests/ or
# bench/ is picked up without touching a shared list.
function(korvex_add_subdirectories base)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${base} ${base}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${base}/${dir})
  endforeach()
endfunction()

# korvex_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, its
# cases registered one by one with CTest when the tests run.
function(korvex_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvex_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "KORVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# korvex_add_bench(<name> SOURCES ... LIBS ...)
function(korvex_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# korvex_glob_tests(<name> LIBS ...): one test executable of every *_test.cpp in
# the calling folder; nothing when the folder has none yet.
function(korvex_glob_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    korvex_add_test(${name} SOURCES ${tests} LIBS ${ARG_LIBS})
  endif()
endfunction()

# korvex_core_sources(): adds every *.cpp of the calling folder to korvex_core.
function(korvex_core_sources)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    target_sources(korvex_core PRIVATE ${sources})
  endif()
endfunction()
