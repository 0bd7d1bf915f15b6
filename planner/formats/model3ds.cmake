# 3DS writer.
kelmoria_test(planner_formats_3ds_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/Model3DSTest.cpp
  LIBS planner_formats)
