# The library-cycle check's own fixture: three libraries in a ring beside
# a chain, which is allowed.
cmake_minimum_required(VERSION 3.25)
project(kelmoria_layering_fixture NONE)
include(${KELMORIA_CMAKE_DIR}/KelmoriaLayering.cmake)

add_library(orders_ui INTERFACE)
add_library(masterdata_ui INTERFACE)
add_library(reports_ui INTERFACE)
target_link_libraries(orders_ui INTERFACE masterdata_ui)
target_link_libraries(masterdata_ui INTERFACE reports_ui)
target_link_libraries(reports_ui INTERFACE orders_ui)
add_library(base INTERFACE)
add_library(top INTERFACE)
target_link_libraries(top INTERFACE base)

set(KELMORIA_LAYERING_MODE WARNING)
kelmoria_check_library_cycles()
