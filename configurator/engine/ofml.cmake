# OFML expression language, catalogue answer records, price rounding:
# tests, benchmarks and fuzz targets.
target_link_libraries(configurator_engine PUBLIC pugixml::pugixml)

file(GLOB ofml_test_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/Ofml*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/Convert*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/Rounding*.cpp)
if(ofml_test_sources)
  kelmoria_test(configurator_engine_ofml_tests SOURCES ${ofml_test_sources} LIBS configurator_engine)
endif()

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/OfmlBenchmark.cpp)
  kelmoria_benchmark(configurator_engine_ofml_bench SOURCES bench/OfmlBenchmark.cpp LIBS configurator_engine)
  configurator_engine_muparser_peer(configurator_engine_ofml_bench)
endif()

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/OfmlFuzz.cpp)
  kelmoria_fuzz(configurator_engine_ofml_fuzz SOURCES fuzz/OfmlFuzz.cpp LIBS configurator_engine)
endif()
