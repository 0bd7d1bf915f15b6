# Relation language: tests, benchmark and fuzz target.
target_link_libraries(configurator_engine PRIVATE spdlog::spdlog)

kelmoria_test(configurator_engine_ocd_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/OcdParserTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/OcdEvaluationTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/OcdInterpreterTest.cpp
  LIBS configurator_engine)

kelmoria_benchmark(configurator_engine_ocd_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench/OcdBenchmark.cpp
  LIBS configurator_engine)
configurator_engine_muparser_peer(configurator_engine_ocd_bench)

kelmoria_fuzz(configurator_engine_ocd_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/OcdFuzz.cpp
  LIBS configurator_engine)

# Both expression languages read from the text and compiled, side by side.
kelmoria_fuzz(configurator_engine_compiled_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/CompiledFuzz.cpp
  LIBS configurator_engine)
