# Checks that every quoted include under SRC points down the layers:
#
#   base <- store <- console <- core <- market | turn | records <- flow <- app
#                    console <- traders <- app
#
# A folder may include itself and the folders below it; the rule folders
# never include each other. Every file the game touches goes through
# store/: no other folder includes the system's file headers or calls its
# file functions. No folder includes the C++ streams: they bring the
# library's locale machinery, a sixth of the browser's module, and the
# program's text goes through base/text_io.h instead. Run as a build step
# and as a test:
#   cmake -DSRC=<folder> -P check_layers.cmake
# Exits non-zero and names every wrong include when there is one.

cmake_minimum_required(VERSION 3.25)

set(kAllowed_base base)
set(kAllowed_store store base)
set(kAllowed_console console store base)
set(kAllowed_core core console store base)
set(kAllowed_market market core console store base)
set(kAllowed_turn turn core console store base)
set(kAllowed_records records core console store base)
set(kAllowed_flow flow market turn records core console store base)
# Computer traders are hands at the keyboard: they see the console alone.
set(kAllowed_traders traders console base)
set(kAllowed_app app flow traders market turn records core console store base)
set(kLayers "base|store|console|core|market|turn|records|flow|traders|app")
# What only store/ may use of the system's files.
set(kFileHeaders "fcntl\\.h|sys/stat\\.h|sys/file\\.h|dirent\\.h|fstream|filesystem")
set(kFileCalls "fopen|rename|unlink|fsync|flock|mkstemp|stat")
set(kStreamHeaders "iostream|ostream|istream|sstream|fstream|streambuf|iomanip|locale")

if(NOT DEFINED SRC)
  message(FATAL_ERROR "check_layers: set -DSRC=<source folder>")
endif()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  if(NOT file MATCHES "/")
    string(APPEND faults "  ${file}: every source belongs to a layer's folder\n")
    continue()
  endif()
  string(REGEX REPLACE "/.*" "" layer "${file}")
  if(NOT DEFINED kAllowed_${layer})
    string(APPEND faults "  ${file}: folder ${layer}/ is not in the layer table\n")
    continue()
  endif()
  # A game header in angle brackets would slip past the quoted-include rule.
  file(STRINGS "${SRC}/${file}" angled REGEX "^[ \t]*#[ \t]*include[ \t]*<(${kLayers})/")
  foreach(line IN LISTS angled)
    string(STRIP "${line}" line)
    string(APPEND faults "  ${file}: ${line}: the game's own headers are included in quotes\n")
  endforeach()
  file(STRINGS "${SRC}/${file}" streams REGEX "^[ \t]*#[ \t]*include[ \t]*<(${kStreamHeaders})>")
  foreach(line IN LISTS streams)
    string(STRIP "${line}" line)
    string(APPEND faults "  ${file}: ${line}: text goes through base/text_io.h, not the C++ streams\n")
  endforeach()
  if(NOT layer STREQUAL "store")
    file(STRINGS "${SRC}/${file}" headers REGEX "^[ \t]*#[ \t]*include[ \t]*<(${kFileHeaders})>")
    foreach(line IN LISTS headers)
      string(STRIP "${line}" line)
      string(APPEND faults "  ${file}: ${line}: files are reached through store/ alone\n")
    endforeach()
    file(STRINGS "${SRC}/${file}" calls REGEX "(^|[^A-Za-z0-9_])(${kFileCalls})\\(")
    foreach(line IN LISTS calls)
      string(REGEX MATCH "(^|[^A-Za-z0-9_])(${kFileCalls})\\(" call "${line}")
      string(REGEX REPLACE "^[^A-Za-z]" "" call "${call}")
      string(APPEND faults "  ${file}: calls ${call}): files are reached through store/ alone\n")
    endforeach()
  endif()
  file(STRINGS "${SRC}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
    if(NOT target MATCHES "^[a-z_]+/[^/]+$")
      string(APPEND faults "  ${file}: include \"${target}\" must name its folder, as \"folder/file.h\"\n")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" to "${target}")
    if(NOT to IN_LIST kAllowed_${layer})
      string(APPEND faults "  ${file}: ${layer}/ may not include \"${target}\" (it may include: ${kAllowed_${layer}})\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that point up or sideways, files reached around store/, or the C++ streams:\n${faults}")
endif()
