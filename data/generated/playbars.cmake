# The play bars of the program folder, written by tools/make_playbars.
set(kv_playbar_files
  ${KV_DATA_OUTPUT_DIR}/playbar1.swf
  ${KV_DATA_OUTPUT_DIR}/playbar2.swf
  ${KV_DATA_OUTPUT_DIR}/playbar3.swf)
add_custom_command(OUTPUT ${kv_playbar_files}
  COMMAND make_playbars ${KV_DATA_OUTPUT_DIR}
  DEPENDS make_playbars
  COMMENT "Writing the play bars")
add_custom_target(kv_playbars DEPENDS ${kv_playbar_files})
add_dependencies(kv_data kv_playbars)
