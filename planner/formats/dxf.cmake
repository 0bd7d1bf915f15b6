# DXF: utilities, entity model, layers, writer, reader, text helpers.
kelmoria_test(planner_formats_dxf_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DxfUtilsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DxfEntitiesTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DxfLayersTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DxfWriterTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DxfReaderTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DxfTextHelpersTest.cpp
  LIBS planner_formats)

# The comparison with dxflib is built only where the library is installed.
find_path(DXFLIB_INCLUDE_DIR dl_dxf.h PATH_SUFFIXES dxflib)
find_library(DXFLIB_LIBRARY dxflib)
set(dxf_bench_libs planner_formats)
if(DXFLIB_INCLUDE_DIR AND DXFLIB_LIBRARY)
  list(APPEND dxf_bench_libs ${DXFLIB_LIBRARY})
endif()
kelmoria_benchmark(planner_formats_dxf_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench/DxfReaderBench.cpp
  LIBS ${dxf_bench_libs})
if(TARGET planner_formats_dxf_bench AND DXFLIB_INCLUDE_DIR AND DXFLIB_LIBRARY)
  target_include_directories(planner_formats_dxf_bench SYSTEM PRIVATE ${DXFLIB_INCLUDE_DIR})
  target_compile_definitions(planner_formats_dxf_bench PRIVATE KELMORIA_HAVE_DXFLIB=1)
endif()

# The fuzz target's input handling, run once as a plain test.
kelmoria_test(planner_formats_dxf_fuzz_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/DxfReaderFuzz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DxfFuzzTargetTest.cpp
  LIBS planner_formats)

kelmoria_fuzz(planner_formats_dxf_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/DxfReaderFuzz.cpp
  LIBS planner_formats)
