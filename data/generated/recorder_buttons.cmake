# The compact recorder's button faces (ui2/<n><U|D|F|X>.bmp), written by
# tools/make_recorder_buttons.
set(kv_recorder_button_files "")
foreach(n RANGE 1 7)
  foreach(k U D F X)
    list(APPEND kv_recorder_button_files ${KV_DATA_OUTPUT_DIR}/ui2/${n}${k}.bmp)
  endforeach()
endforeach()
add_custom_command(OUTPUT ${kv_recorder_button_files}
  COMMAND make_recorder_buttons ${KV_DATA_OUTPUT_DIR}
  DEPENDS make_recorder_buttons
  COMMENT "Drawing the compact recorder's buttons")
add_custom_target(kv_recorder_buttons DEPENDS ${kv_recorder_button_files})
add_dependencies(kv_data kv_recorder_buttons)
