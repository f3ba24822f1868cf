# The SWF player of the exported pages: the pinned npm package of tools/ruffle
# (installed there by scripts/install-deps.sh), copied into the program folder
# as ruffle/ by tools/ruffle/copy_player.mjs. The export copies that folder
# beside every page it writes. A build without it must be asked for.
set(kv_player_package ${PROJECT_SOURCE_DIR}/tools/ruffle/node_modules/@ruffle-rs/ruffle)
find_program(KV_NODE node)
if(KV_NODE AND EXISTS ${kv_player_package}/ruffle.js)
  file(GLOB kv_player_inputs CONFIGURE_DEPENDS ${kv_player_package}/*)
  set(kv_player_stamp ${CMAKE_CURRENT_BINARY_DIR}/page_player.stamp)
  add_custom_command(OUTPUT ${kv_player_stamp}
    COMMAND ${KV_NODE} ${PROJECT_SOURCE_DIR}/tools/ruffle/copy_player.mjs ${kv_player_package} ${KV_DATA_OUTPUT_DIR}/ruffle
    COMMAND ${CMAKE_COMMAND} -E touch ${kv_player_stamp}
    DEPENDS ${kv_player_inputs} ${PROJECT_SOURCE_DIR}/tools/ruffle/copy_player.mjs
    COMMENT "Copying the page player")
  add_custom_target(kv_page_player DEPENDS ${kv_player_stamp})
  add_dependencies(kv_data kv_page_player)
elseif(KV_WITHOUT_PAGE_PLAYER)
  message(STATUS "Building without the SWF player of the exported pages: SWF exports write no page, "
    "and the export says so before it starts.")
else()
  message(FATAL_ERROR "The SWF player of the exported pages is not installed, so the program could not "
    "make pages: run scripts/install-deps.sh, or configure with -DKV_WITHOUT_PAGE_PLAYER=ON to build a "
    "program whose SWF exports write no page.")
endif()
