# The Qt Widgets headers that most windows, frames and dialogs include are
# parsed once per build instead of once per source: every target in a ui/
# folder or in apps/ that reaches Qt Widgets takes them precompiled.
#
# Two donors hold the precompiled header: GCC takes it only when the
# position-independence setting matches, and libraries build with -fPIC,
# programs with -fPIE. The header is created with the global flags (the
# sanitizers included), so it fits every consumer; a consumer whose macros
# it does not fit falls back to reading the headers (-Winvalid-pch says so).
# Clang rejects a precompiled header on any macro difference, so the fuzz
# build (clang) parses the headers as before.

set(KELMORIA_UI_PCH_HEADERS
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFileDialog> <QGridLayout> <QGroupBox>
  <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QPushButton> <QTableView>
  <QTimer> <QToolBar> <QToolButton> <QVBoxLayout> <QWidget>)

function(_kelmoria_ui_pch_donor name kind)
  set(dir ${CMAKE_BINARY_DIR}/kelmoria_ui_pch)
  set(src ${dir}/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "int main() { return 0; }\n")
  endif()
  if(kind STREQUAL "program")
    add_executable(${name} ${src})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  else()
    add_library(${name} OBJECT ${src})
  endif()
  target_link_libraries(${name} PRIVATE Qt6::Widgets)
  # the project has no C sources; the headers are C++ only
  target_precompile_headers(${name} PRIVATE ${KELMORIA_UI_PCH_HEADERS})
endfunction()

function(kelmoria_precompile_ui_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _kelmoria_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(library)
  set(program)
  foreach(t IN LISTS targets)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    if(NOT (rel MATCHES "(^|/)ui(/|$)" OR rel MATCHES "^apps/"))
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    set_property(GLOBAL PROPERTY _KELMORIA_LAYER_VISITED "")
    _kelmoria_widgets_path(${t} path)
    if(NOT path)
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE")
      list(APPEND program ${t})
    else()
      list(APPEND library ${t})
    endif()
  endforeach()
  foreach(kind IN ITEMS library program)
    if(NOT ${kind})
      continue()
    endif()
    _kelmoria_ui_pch_donor(kelmoria_ui_pch_${kind} ${kind})
    foreach(t IN LISTS ${kind})
      target_precompile_headers(${t} REUSE_FROM kelmoria_ui_pch_${kind})
    endforeach()
  endforeach()
endfunction()
