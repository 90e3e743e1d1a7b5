# Shows that check_layers.cmake passes a tree whose includes point down and
# fails each wrong one, and that only store/ reaches the system's files. Each
# case is a one-file tree:
#   file;included header, or "call:" and a statement;expected (ok or the fault's words)
#   cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P check_layers_test.cmake

cmake_minimum_required(VERSION 3.25)

set(cases
  "turn/a.cpp|core/game.h|ok"
  "flow/a.cpp|market/b.h|ok"
  "app/main.cpp|flow/play.h|ok"
  "console/a.cpp|store/record_file.h|ok"
  "store/a.cpp|base/status.h|ok"
  "core/a.h|console/screen.h|ok"
  "market/a.cpp|market/b.h|ok"
  "turn/a.cpp|market/b.h|turn/ may not include \"market/b.h\""
  "market/a.cpp|records/b.h|market/ may not include \"records/b.h\""
  "records/a.cpp|turn/b.h|records/ may not include \"turn/b.h\""
  "core/a.h|flow/play.h|core/ may not include \"flow/play.h\""
  "core/a.cpp|market/b.h|core/ may not include \"market/b.h\""
  "console/a.cpp|core/game.h|console/ may not include \"core/game.h\""
  "market/a.cpp|flow/day_loop.h|market/ may not include \"flow/day_loop.h\""
  "turn/a.cpp|../market/b.h|must name its folder"
  "turn/a.cpp|b.h|must name its folder"
  "base/a.h|store/record_file.h|base/ may not include \"store/record_file.h\""
  "store/a.cpp|console/screen.h|store/ may not include \"console/screen.h\""
  "flow/a.cpp|app/command_line.h|flow/ may not include \"app/command_line.h\""
  "traders/a.cpp|console/screen.h|ok"
  "app/main.cpp|traders/trader_keyboard.h|ok"
  "traders/a.cpp|core/game.h|traders/ may not include \"core/game.h\""
  "traders/a.cpp|store/record_file.h|traders/ may not include \"store/record_file.h\""
  "flow/a.cpp|traders/strategy.h|flow/ may not include \"traders/strategy.h\""
  "main.cpp|flow/play.h|every source belongs to a layer's folder"
  "game/a.cpp|core/game.h|folder game/ is not in the layer table"
  "turn/a.cpp|<market/b.h>|included in quotes"
  "store/a.cpp|<fcntl.h>|ok"
  "store/a.cpp|<filesystem>|ok"
  "flow/a.cpp|<fcntl.h>|flow/a.cpp: #include <fcntl.h>: files are reached through store/ alone"
  "app/main.cpp|<fstream>|#include <fstream>: files are reached through store/ alone"
  "console/a.cpp|<sys/stat.h>|through store/ alone"
  "core/a.h|<sys/file.h>|through store/ alone"
  "records/a.cpp|<dirent.h>|through store/ alone"
  "base/a.cpp|<filesystem>|through store/ alone"
  "app/main.cpp|<iostream>|#include <iostream>: text goes through base/text_io.h"
  "console/a.h|<ostream>|not the C++ streams"
  "flow/a.cpp|<sstream>|not the C++ streams"
  "store/a.cpp|<fstream>|not the C++ streams"
  "base/a.h|<istream>|not the C++ streams"
  "console/a.cpp|<streambuf>|not the C++ streams"
  "app/a.cpp|<cstdio>|ok"
  "store/a.cpp|call:::fsync(fd)|ok"
  "flow/a.cpp|call:g.store->Rename(a, b)|ok"
  "flow/a.cpp|call:Restat(path)|ok"
  "core/a.cpp|call:std::rename(a, b)|core/a.cpp: calls rename(): files are reached through store/ alone"
  "records/a.cpp|call:::unlink(path)|calls unlink()"
  "flow/a.cpp|call:stat(path, &info)|calls stat()"
  "console/a.cpp|call:FILE* f = fopen(path, \"a\")|calls fopen()"
  "app/a.cpp|call:flock(fd, LOCK_EX)|calls flock()"
  "turn/a.cpp|call:fsync(fd)|calls fsync()"
  "market/a.cpp|call:mkstemp(name)|calls mkstemp()")

set(failures 0)
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 header)
  list(GET parts 2 expected)
  math(EXPR n "${n} + 1")
  set(tree "${WORK}/case${n}")
  file(REMOVE_RECURSE "${tree}")
  if(header MATCHES "^call:")
    string(REGEX REPLACE "^call:" "" statement "${header}")
    file(WRITE "${tree}/${file}" "#include <string>\n\nvoid f() { ${statement}; }\n")
  elseif(header MATCHES "^<")
    file(WRITE "${tree}/${file}" "#include <string>\n\n#include ${header}\n")
  else()
    file(WRITE "${tree}/${file}" "#include <string>\n\n#include \"${header}\"\n")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSRC=${tree} -P "${CHECK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "ok")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${file} including ${header}: refused, should pass:\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    string(FIND "${out}" "${expected}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      message(SEND_ERROR "${file} including ${header}: should fail with '${expected}', got ${rc}:\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${n} layer cases wrong")
endif()
message(STATUS "${n} layer cases right")
