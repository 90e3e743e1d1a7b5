# The WebAssembly build, configured with emcmake into build-web/ (tools/web).
# One module serves two loaders: the page (build-web/page/, with the record
# files in the browser's IndexedDB) and Node (build-web/tickerhouse-node, with
# the machine's files), so what the tests check under Node is what the page
# runs.

# Asyncify lets a key read or a pause give the browser its turn without
# changing the game's blocking shape. It instruments every function that
# might be on the stack at a wait, and, told nothing, it must take any
# indirect call (a virtual one, every call that may throw) for one that
# waits: that doubles the module. The library code below never calls back
# into the game, so it never stands under a wait (std::function and
# std::invoke do call back, and stay instrumented); the game's own code all
# stays instrumented.
set(asyncify_library_code
  "std::__2::basic_*" "std::__2::vector*" "std::__2::__vector_base*" "std::__2::__split_buffer*"
  "std::__2::unique_ptr*" "std::__2::allocator*" "std::__2::deque*" "std::__2::__deque_base*"
  "std::__2::array*" "std::__2::char_traits*" "std::__2::ctype*" "std::__2::num_*"
  "std::__2::__num_*" "std::__2::numpunct*" "std::__2::time_*" "std::__2::__time_*"
  "std::__2::money*" "std::__2::__money*" "std::__2::codecvt*" "std::__2::locale*"
  "std::__2::collate*" "std::__2::messages*" "std::__2::ios_base*" "std::__2::__stdinbuf*"
  "std::__2::__stdoutbuf*" "std::__2::istreambuf_iterator*" "std::__2::ostreambuf_iterator*"
  "std::__2::to_string*" "std::__2::sto*" "std::__2::error_category*"
  "std::*_error*" "std::out_of_range*" "std::to_chars*"
  "printf_core" "__vfprintf_internal" "pop_arg" "fflush" "fclose" "__fwritex" "fread" "__toread"
  "__uflow" "__fseeko_unlocked" "__ftello_unlocked" "close_file"
  "__cxxabiv1::*" "__dynamic_cast" "operator.new*")
list(JOIN asyncify_library_code "\",\"" asyncify_remove)
file(WRITE ${CMAKE_BINARY_DIR}/asyncify-remove.json "[\"${asyncify_remove}\"]\n")

# Both loaders link the same module (see below), built for size: -Oz, link
# time optimisation, and the smaller allocator.
set(web_link_options
  -Oz
  -flto
  -fexceptions
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_REMOVE=@${CMAKE_BINARY_DIR}/asyncify-remove.json
  -sMALLOC=emmalloc
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1)

set(page_dir ${CMAKE_BINARY_DIR}/page)

add_executable(tickerhouse src/app/main.cpp)
target_link_libraries(tickerhouse PRIVATE tickerhouse_app)
target_link_options(tickerhouse PRIVATE ${web_link_options}
  -sENVIRONMENT=web
  -sMODULARIZE=1
  -sEXPORT_NAME=Tickerhouse
  -lidbfs.js
  # The loader reads only what page.js gives it, needs no eval, and finds
  # TextDecoder in every browser that runs WebAssembly: a smaller script.
  "-sINCOMING_MODULE_JS_API=[arguments,preRun,print,printErr,onRuntimeInitialized,onExit,onAbort,instantiateWasm]"
  -sTEXTDECODER=2
  -sDYNAMIC_EXECUTION=0
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/page_library.js")
set_target_properties(tickerhouse PROPERTIES
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${page_dir}
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js;${CMAKE_SOURCE_DIR}/web/page_library.js")

add_executable(tickerhouse_node src/app/main.cpp)
target_link_libraries(tickerhouse_node PRIVATE tickerhouse_app)
target_link_options(tickerhouse_node PRIVATE ${web_link_options}
  -sENVIRONMENT=node
  -sNODERAWFS=1
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/node_files.js")
set_target_properties(tickerhouse_node PROPERTIES
  OUTPUT_NAME tickerhouse-node
  SUFFIX .js
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/node_files.js)

# Both loaders must carry the very same module.
add_custom_command(TARGET tickerhouse_node POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E compare_files ${page_dir}/tickerhouse.wasm
          ${CMAKE_BINARY_DIR}/tickerhouse-node.wasm
  COMMENT "Checking that the page and Node load the same module"
  VERBATIM)
add_dependencies(tickerhouse_node tickerhouse)

# The Node loader's wrapper takes the native program's arguments, standard
# input and output and exit status. Node 18 and later would fetch the module
# as a URL, which a file path is not.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tickerhouse-node CONTENT [[#!/bin/sh
# The WebAssembly build of the game, under Node, with the native command line.
here=$(dirname "$0")
exec node --no-experimental-fetch "$here/tickerhouse-node.js" "$@"
]])
file(CHMOD ${CMAKE_BINARY_DIR}/tickerhouse-node
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The page's own files go beside the module, with the service worker's list
# of this build's files, and a .gz and a .br of every file (what a host
# serves to a browser that takes them).
file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*)
add_custom_target(web_page ALL
  COMMAND python3 ${CMAKE_SOURCE_DIR}/web/build_page.py ${CMAKE_SOURCE_DIR}/web/page ${page_dir}
  DEPENDS ${page_files} ${CMAKE_SOURCE_DIR}/web/build_page.py
  COMMENT "Laying out and compressing the page"
  VERBATIM)
add_dependencies(web_page tickerhouse)

# The market benchmarks in WebAssembly, for their cost against the native
# build (node build-web/tickerhouse-bench.js); not built by default.
add_executable(tickerhouse_bench_web EXCLUDE_FROM_ALL bench/market_bench.cpp web/bench/main.cpp)
target_include_directories(tickerhouse_bench_web PRIVATE web/bench)
target_link_libraries(tickerhouse_bench_web PRIVATE tickerhouse_app)
target_link_options(tickerhouse_bench_web PRIVATE ${web_link_options} -sENVIRONMENT=node)
set_target_properties(tickerhouse_bench_web PROPERTIES OUTPUT_NAME tickerhouse-bench SUFFIX .js)
