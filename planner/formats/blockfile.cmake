# Compressed block files and their DXF model.
kelmoria_test(planner_formats_blockfile_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/BlockFileCXFTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/BlockFileDXFTest.cpp
  LIBS planner_formats)
# What DXF entities contribute to planner geometry.
kelmoria_test(planner_formats_dxf_togl_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/DxfToGLTest.cpp LIBS planner_formats)

kelmoria_fuzz(planner_formats_cxf_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/BlockFileFuzz.cpp
  LIBS planner_formats)
kelmoria_test(planner_formats_cxf_fuzz_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/BlockFileFuzz.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/BlockFileFuzzTargetTest.cpp
  LIBS planner_formats)
kelmoria_fuzz(planner_formats_cxf_pool_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/BlockPoolFuzz.cpp
  LIBS planner_formats)
kelmoria_test(planner_formats_cxf_pool_fuzz_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/BlockPoolFuzz.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/BlockPoolFuzzTargetTest.cpp
  LIBS planner_formats)
