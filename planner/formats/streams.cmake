# Compressed streams and XML value encodings.
kelmoria_test(planner_formats_streams_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/BZip2StreamsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/XMLValueEncodingsTest.cpp
  LIBS planner_formats)

kelmoria_benchmark(planner_formats_streams_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench/BZip2StreamsBench.cpp
  LIBS planner_formats)
