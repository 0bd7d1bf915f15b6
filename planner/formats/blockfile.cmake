# Compressed block files and their DXF model.
kelmoria_test(planner_formats_blockfile_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/BlockFileCXFTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/BlockFileDXFTest.cpp
  LIBS planner_formats)
