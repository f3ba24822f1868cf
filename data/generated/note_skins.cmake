# The built-in note skins (dims/<name>.dim and dims/<name>.tga), written by
# tools/make_note_skins.
set(kv_note_skin_files "")
foreach(n bubble cloud mint plain)
  list(APPEND kv_note_skin_files ${KV_DATA_OUTPUT_DIR}/dims/${n}.dim ${KV_DATA_OUTPUT_DIR}/dims/${n}.tga)
endforeach()
add_custom_command(OUTPUT ${kv_note_skin_files}
  COMMAND make_note_skins ${KV_DATA_OUTPUT_DIR}
  DEPENDS make_note_skins
  COMMENT "Drawing the built-in note skins")
add_custom_target(kv_note_skins DEPENDS ${kv_note_skin_files})
add_dependencies(kv_data kv_note_skins)
