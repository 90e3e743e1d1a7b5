# Tests of the browser build (label web). They need build-web/ (tools/web
# --build) and skip without it, so the native tests stay quick; .ci/run
# builds it and runs them.
set(WEB_BUILD ${CMAKE_SOURCE_DIR}/build-web)

# Node's run of the WebAssembly module against the native program, byte for
# byte, on the recorded games and on 120 generated ones.
add_test(NAME web_node_vs_native
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/web/node_vs_native.py $<TARGET_FILE:tickerhouse>
          ${WEB_BUILD}/tickerhouse-node 40)
set_tests_properties(web_node_vs_native PROPERTIES LABELS web SKIP_RETURN_CODE 77 TIMEOUT 600)

# The recorded games of tests/corpus/, replayed under Node as the native
# program replays them.
add_test(NAME web_corpus_replay
  COMMAND sh -c "test -x \"$1\" || { echo 'SKIPPED: build-web is not built'; exit 77; }; exec python3 \"$2\" \"$1\""
          sh ${WEB_BUILD}/tickerhouse-node ${CMAKE_SOURCE_DIR}/tests/corpus/replay.py)
set_tests_properties(web_corpus_replay PROPERTIES LABELS web SKIP_RETURN_CODE 77 TIMEOUT 600)

# The page in headless Chromium (puppeteer-core, from tests/web's lock file),
# each scenario against the native program.
foreach(scenario title game reload tables help no_indexeddb storage_refused hostile_zip
    chart_blocks bar_grows touch_keys reduced_motion reader_rows idle computers first_visit offline
    results_reload records_reload)
  add_test(NAME web_page_${scenario}
    COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/page_test.mjs ${scenario} $<TARGET_FILE:tickerhouse>
            ${WEB_BUILD}/page)
  set_tests_properties(web_page_${scenario} PROPERTIES LABELS web SKIP_RETURN_CODE 77 TIMEOUT 180)
endforeach()
