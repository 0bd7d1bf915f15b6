# Helpers that give every folder the same shape: one library target per
# folder, tests in tests/, benchmarks in bench/.

# kelmoria_library(<name> [SHARED] SOURCES ... [PUBLIC ...] [PRIVATE ...])
function(kelmoria_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# kelmoria_test(<name> SOURCES ... [LIBS ...] [QT] [UI] [GL] [TIMEOUT s])
#   QT  the test main creates a QApplication (headless, offscreen platform)
#   UI  same as QT, widgets are built for real on the offscreen platform
#   GL  draws with OpenGL: needs the X server that scripts/test.sh starts
function(kelmoria_test name)
  if(NOT KELMORIA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT;UI;GL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(NOT KELMORIA_TESTS_IN_ALL)
    # built on demand, a few at a time (scripts/test.sh on a tight disk)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  if(ARG_GL)
    target_link_libraries(${name} PRIVATE platform_testing_gl ${ARG_LIBS})
  elseif(ARG_QT OR ARG_UI)
    target_link_libraries(${name} PRIVATE platform_testing_qt ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE platform_testing ${ARG_LIBS})
  endif()
  # tests in English or German read the built catalogues, also when only
  # the test is built
  add_dependencies(${name} kelmoria_locale)
  add_test(NAME ${name} COMMAND ${name})
  set(env "KELMORIA_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${KELMORIA_SANITIZE_ENVIRONMENT})
  if(ARG_GL)
    # The OpenGL tests share one X server: two of their windows at once
    # would take each other's activation and keyboard focus.
    set_tests_properties(${name} PROPERTIES LABELS "gl" RESOURCE_LOCK x_display)
    list(APPEND env ${KELMORIA_SANITIZE_GL_ENVIRONMENT})
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# kelmoria_benchmark(<name> SOURCES ... [LIBS ...])
function(kelmoria_benchmark name)
  if(NOT KELMORIA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# kelmoria_program(<name> SOURCES ... [LIBS ...] [GUI])
# A deliverable's main. Every program carries the version block that
# GetFileVersionStrings reads back from a program file.
function(kelmoria_program name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/shared/VersionResource.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/shared/generated)
  target_compile_definitions(${name} PRIVATE KELMORIA_ORIGINAL_FILE_NAME="$<TARGET_FILE_NAME:${name}>")
  add_dependencies(${name} kelmoria_locale)
  # the planner's programs find their doors and windows beside them
  if(TARGET planner_wall_elements)
    add_dependencies(${name} planner_wall_elements)
  endif()
endfunction()

# kelmoria_fuzz(<name> SOURCES ... [LIBS ...])
# libFuzzer targets: only in a build configured with clang and
# -DKELMORIA_FUZZ=ON (scripts/fuzz.sh), never in the default test run.
function(kelmoria_fuzz name)
  if(NOT KELMORIA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, in name order, so
# a new component folder needs no edit of its parent.
function(kelmoria_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kelmoria_test_support(<name> [LIBS ...])
# The fixtures in this folder's tests/, reached by their file names from
# the tests of other folders that link <name>.
function(kelmoria_test_support name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  if(ARG_LIBS)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# kelmoria_link_test_support(<support> ...)
# Links the fixtures into every test and benchmark of the calling folder.
function(kelmoria_link_test_support)
  get_property(targets DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${t} PRIVATE ${ARGN})
    endif()
  endforeach()
endfunction()
