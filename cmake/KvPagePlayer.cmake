# The SWF player of the exported pages: the pinned npm package of tools/ruffle
# (installed there by scripts/install-deps.sh), copied by
# tools/ruffle/copy_player.mjs into the program folder as ruffle/ in the form
# the pages carry. The export copies that folder beside every page it writes,
# and kvplayer carries the same files in its resources.
#
# Sets KV_PAGE_PLAYER_FILES (the copied files) and the target kv_page_player
# that makes them. Without node or the package, configuring fails unless
# KV_WITHOUT_PAGE_PLAYER asks for a build whose exports write no page.
set(kv_player_package ${PROJECT_SOURCE_DIR}/tools/ruffle/node_modules/@ruffle-rs/ruffle)
set(kv_player_tool ${PROJECT_SOURCE_DIR}/tools/ruffle/copy_player.mjs)
find_program(KV_NODE node)
unset(KV_PAGE_PLAYER_FILES)
if(KV_NODE AND EXISTS ${kv_player_package}/ruffle.js)
  execute_process(COMMAND ${KV_NODE} ${kv_player_tool} --list ${kv_player_package}
    OUTPUT_VARIABLE kv_player_names RESULT_VARIABLE kv_player_listed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT kv_player_listed EQUAL 0)
    message(FATAL_ERROR "tools/ruffle/copy_player.mjs cannot read the player package ${kv_player_package}")
  endif()
  string(REPLACE "\n" ";" kv_player_names "${kv_player_names}")
  foreach(name ${kv_player_names})
    list(APPEND KV_PAGE_PLAYER_FILES ${KV_DATA_OUTPUT_DIR}/ruffle/${name})
  endforeach()
  # The listing is read again when the package or the tool changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${kv_player_package}/ruffle.js ${kv_player_tool})
  add_custom_command(OUTPUT ${KV_PAGE_PLAYER_FILES}
    COMMAND ${KV_NODE} ${kv_player_tool} ${kv_player_package} ${KV_DATA_OUTPUT_DIR}/ruffle
    DEPENDS ${kv_player_package}/ruffle.js ${kv_player_tool} ${PROJECT_SOURCE_DIR}/tools/ruffle/module_loader.js
    COMMENT "Copying the page player")
  add_custom_target(kv_page_player DEPENDS ${KV_PAGE_PLAYER_FILES})
elseif(KV_WITHOUT_PAGE_PLAYER)
  message(STATUS "Building without the SWF player of the exported pages: SWF exports write no page "
    "(the export says so before it starts), and the preview and projector play nothing.")
else()
  message(FATAL_ERROR "The SWF player of the exported pages is not installed, so the program could not "
    "make pages: run scripts/install-deps.sh, or configure with -DKV_WITHOUT_PAGE_PLAYER=ON to build a "
    "program whose SWF exports write no page.")
endif()
