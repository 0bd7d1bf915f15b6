# The hooks between folders are slot structs, filled in one place per
# program. Configuring stops when
#  - a header declares a process-wide std::function (`extern std::function`),
#    or a free setter of one (`void SetX(std::function<…>)` or of an alias of
#    one): such a hook belongs in its folder's slot struct;
#  - a source outside tests/, bench/ and fuzz/ fills a slot of a process-wide
#    set (`…Slots().Member = …`, or a non-const reference to the set) outside
#    a function named Register… and outside apps/*/Wiring.cpp. Emptying a set
#    or a slot (`= {}`, `= nullptr`) is allowed anywhere;
#  - a process-wide set is named other than T<Folder>Slots with its accessor
#    <Folder>Slots() in <Folder>Slots.h, Folder being the folder's path
#    without separators ("sales/core": TSalesCoreSlots, SalesCoreSlots()).

set(_KELMORIA_SLOT_FOLDERS apps platform shared sales planner configurator catalogue-server cad-converter viewer
    data-manager db-tools)

function(_kelmoria_slot_sources pattern out)
  set(files)
  foreach(folder IN LISTS _KELMORIA_SLOT_FOLDERS)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      file(GLOB_RECURSE found RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/${pattern})
      list(APPEND files ${found})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The folder's name in a slot struct: "planner/sales-bridge/ui" gives
# "plannersalesbridgeui" (compared without case).
function(_kelmoria_slot_folder_name rel out)
  get_filename_component(dir ${rel} DIRECTORY)
  string(REGEX REPLACE "[/_-]" "" name "${dir}")
  string(TOLOWER "${name}" name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# The kill tests' step hooks of the two tools: seams of their tests, which
# stop a run between two renames, not hooks of a program.
set(_KELMORIA_TEST_SEAM_SETTERS SetInstallStepHook SetSwapStepHook)

function(kelmoria_check_slots)
  set(offending)
  _kelmoria_slot_sources("*.h" headers)
  # the names of std::function aliases, for the setters that take one
  set(aliases)
  foreach(rel IN LISTS headers)
    file(STRINGS ${CMAKE_SOURCE_DIR}/${rel} lines REGEX "using[ \t]+[A-Za-z0-9_]+[ \t]*=[ \t]*std::function<")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "using[ \t]+([A-Za-z0-9_]+)" _ "${line}")
      list(APPEND aliases ${CMAKE_MATCH_1})
    endforeach()
  endforeach()
  foreach(rel IN LISTS headers)
    file(STRINGS ${CMAKE_SOURCE_DIR}/${rel} lines REGEX "^[ \t]*extern[ \t]+std::function")
    if(lines)
      list(APPEND offending "  ${rel}: a process-wide std::function, which belongs in the folder's slot struct")
    endif()
    # a free function at the margin; members are indented
    file(STRINGS ${CMAKE_SOURCE_DIR}/${rel} setters REGEX "^void[ \t]+Set[A-Za-z0-9_]*\\(")
    foreach(line IN LISTS setters)
      string(REGEX MATCH "^void[ \t]+(Set[A-Za-z0-9_]*)\\([ \t]*(const[ \t]+)?([A-Za-z0-9_:]+)" _ "${line}")
      set(name ${CMAKE_MATCH_1})
      string(REGEX REPLACE "^.*::" "" type "${CMAKE_MATCH_3}")
      list(FIND _KELMORIA_TEST_SEAM_SETTERS "${name}" seam)
      list(FIND aliases "${type}" alias)
      if(NOT seam EQUAL -1)
        continue()
      endif()
      if(line MATCHES "\\([ \t]*(const[ \t]+)?std::function<" OR (type AND NOT alias EQUAL -1))
        list(APPEND offending "  ${rel}: '${name}(…)' sets a process-wide std::function, which belongs in the folder's slot struct")
      endif()
    endforeach()
    # accessor of a process-wide set: "TXSlots& XSlots();"
    file(STRINGS ${CMAKE_SOURCE_DIR}/${rel} accessors REGEX "^[ \t]*T[A-Za-z0-9]*Slots&[ \t]+[A-Za-z0-9]*Slots\\(\\);")
    foreach(line IN LISTS accessors)
      string(REGEX MATCH "T([A-Za-z0-9]*)Slots&[ \t]+([A-Za-z0-9]*)Slots\\(" _ "${line}")
      set(type ${CMAKE_MATCH_1})
      set(accessor ${CMAKE_MATCH_2})
      get_filename_component(file ${rel} NAME_WE)
      _kelmoria_slot_folder_name(${rel} folder)
      string(TOLOWER "${type}" lower)
      if(NOT type STREQUAL accessor OR NOT file STREQUAL "${type}Slots" OR NOT lower STREQUAL folder)
        list(APPEND offending "  ${rel}: '${line}' is not T<Folder>Slots& <Folder>Slots() in <Folder>Slots.h of this folder")
      endif()
    endforeach()
  endforeach()

  _kelmoria_slot_sources("*.cpp" sources)
  _kelmoria_slot_sources("*.h" more)
  list(APPEND sources ${more})
  foreach(rel IN LISTS sources)
    if(rel MATCHES "(^|/)(tests|bench|fuzz)/" OR rel MATCHES "^apps/[^/]+/Wiring\\.cpp$")
      continue()
    endif()
    file(READ ${CMAKE_SOURCE_DIR}/${rel} text)
    if(NOT text MATCHES "Slots\\(\\)")
      continue()
    endif()
    # Only the lines that start or end a function at the margin, and the
    # lines that reach a set.
    file(STRINGS ${CMAKE_SOURCE_DIR}/${rel} lines REGEX "^[A-Za-z}]|Slots\\(\\)")
    set(inRegister FALSE)
    set(number 0)
    foreach(line IN LISTS lines)
      if(line MATCHES "^}")
        set(inRegister FALSE)
        continue()
      endif()
      if(line MATCHES "^[A-Za-z][^=]*\\(")
        if(line MATCHES "^[^(]*[ :*&]Register[A-Za-z0-9_]*\\(")
          set(inRegister TRUE)
        else()
          set(inRegister FALSE)
        endif()
      endif()
      if(inRegister)
        continue()
      endif()
      set(fills FALSE)
      if(line MATCHES "Slots\\(\\)(\\.[A-Za-z0-9_]+|\\[[^]]*\\])*[ \t]*=[^=]")
        if(NOT line MATCHES "Slots\\(\\)(\\.[A-Za-z0-9_]+|\\[[^]]*\\])*[ \t]*=[ \t]*(\\{\\}|nullptr|T[A-Za-z0-9]*Slots\\{\\})")
          set(fills TRUE)
        endif()
      elseif(line MATCHES "(auto|T[A-Za-z0-9]*Slots)&[ \t]+[A-Za-z0-9_]+[ \t]*=[ \t]*([A-Za-z0-9_]+::)*[A-Za-z0-9]*Slots\\(\\)")
        if(NOT line MATCHES "const[ \t]+(auto|T[A-Za-z0-9]*Slots)&")
          set(fills TRUE)
        endif()
      endif()
      if(fills)
        string(STRIP "${line}" shown)
        list(APPEND offending "  ${rel}: '${shown}' fills a slot outside a Register…() function and apps/*/Wiring.cpp")
      endif()
    endforeach()
  endforeach()

  if(offending)
    list(JOIN offending "\n" text)
    message(${KELMORIA_SLOTS_MODE} "These places break the one bus:\n${text}")
  endif()
endfunction()

# As a test on the tree as it is now (and on the breaches of its fixture):
#   cmake -DKELMORIA_SOURCE_DIR=<tree> -P KelmoriaSlots.cmake
if(CMAKE_SCRIPT_MODE_FILE AND KELMORIA_SOURCE_DIR)
  set(CMAKE_SOURCE_DIR ${KELMORIA_SOURCE_DIR})
  set(KELMORIA_SLOTS_MODE FATAL_ERROR)
  kelmoria_check_slots()
endif()
