# The older compressed text files and their line grammar.
kelmoria_test(planner_formats_legacy_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/LegacyTextFileTest.cpp
  LIBS planner_formats)

kelmoria_benchmark(planner_formats_legacy_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench/LegacyTextFileBench.cpp
  LIBS planner_formats)

kelmoria_fuzz(planner_formats_legacy_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/LegacyTextFileFuzz.cpp
  LIBS planner_formats)

# The JPEG image control's decoder.
kelmoria_test(planner_formats_jpeg_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/JpgImgTest.cpp
  LIBS planner_formats Qt6::Gui
  QT)
