# The engine as WebAssembly, built by emscripten (emcmake cmake ..., as
# tools/web.sh does) in one of two flavours from the same sources:
#   threads  the search threads as the page's Web Workers over a
#            SharedArrayBuffer: the page must be served cross-origin isolated
#   single   one thread for the command loop and the search, taking turns:
#            runs on any page
# Either is a module (kelvarin.js, kelvarin.wasm) whose factory,
# KelvarinModule, is handed the command line and print(); its send() takes
# the lines of input (web/module/input.js).
set(KELVARIN_WEB_FLAVOUR threads CACHE STRING "The WebAssembly engine's flavour: threads or single")
set_property(CACHE KELVARIN_WEB_FLAVOUR PROPERTY STRINGS threads single)
if(NOT KELVARIN_WEB_FLAVOUR MATCHES "^(threads|single)$")
  message(FATAL_ERROR "KELVARIN_WEB_FLAVOUR must be threads or single, not '${KELVARIN_WEB_FLAVOUR}'")
endif()

# The search ends by an exception. Emscripten 3.1.6's WebAssembly exceptions
# are never caught in a threaded build and cannot unwind through the single
# flavour's turns, so both take JavaScript's.
set(web_compile -fexceptions)
# Memory grows as Hash asks, up to the 4 GiB a 32-bit address reaches; a
# larger table, or one the browser refuses, is told as natively.
set(web_link
    -fexceptions
    -sMODULARIZE=1
    -sEXPORT_NAME=KelvarinModule
    -sENVIRONMENT=web,worker,node
    -sINITIAL_MEMORY=64MB
    -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=4GB
    -sEXIT_RUNTIME=1
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=lengthBytesUTF8,stringToUTF8
    --post-js ${CMAKE_SOURCE_DIR}/web/module/input.js)

if(KELVARIN_WEB_FLAVOUR STREQUAL "threads")
  # The command loop runs in a thread of its own (PROXY_TO_PTHREAD), not on the
  # page's or worker's own thread, which must never wait: that one carries
  # the lines in and out. One worker for it and one per core for the
  # searchers are started with the module; more are started as asked.
  list(APPEND web_compile -pthread)
  list(APPEND web_link -pthread -sPROXY_TO_PTHREAD=1 -sDEFAULT_PTHREAD_STACK_SIZE=4MB
       "-sPTHREAD_POOL_SIZE=Module.kelvarinCores+1")
else()
  # The search's threads take turns on one thread as emscripten's fibers,
  # which Asyncify unwinds and winds again; the command loop waits for the
  # page's lines the same way. The wrapped calls are libc++'s threads.
  list(APPEND web_link -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
       -Wl,--wrap=pthread_create -Wl,--wrap=pthread_join -Wl,--wrap=pthread_detach
       -Wl,--wrap=pthread_cond_wait -Wl,--wrap=pthread_cond_signal -Wl,--wrap=pthread_cond_broadcast
       )
endif()
target_compile_options(kelvarin_core PUBLIC ${web_compile})
target_link_options(kelvarin PRIVATE ${web_link})
set_property(TARGET kelvarin APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/module/input.js)
set_target_properties(kelvarin PROPERTIES SUFFIX ".js")
