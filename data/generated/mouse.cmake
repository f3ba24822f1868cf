# The pointer library and the click and key sounds, written by tools/make_mouse_data.
set(kv_mouse_files
  ${KV_DATA_OUTPUT_DIR}/mouse/arrow.dat
  ${KV_DATA_OUTPUT_DIR}/sound/ssc.dat
  ${KV_DATA_OUTPUT_DIR}/defclick.wav
  ${KV_DATA_OUTPUT_DIR}/defkey.wav)
foreach(p arrow_white arrow_yellow arrow_large crosshair_red ring_green)
  list(APPEND kv_mouse_files ${KV_DATA_OUTPUT_DIR}/mouse/${p}.png)
endforeach()
foreach(s click_soft click_double click_bright key_tap key_type)
  list(APPEND kv_mouse_files ${KV_DATA_OUTPUT_DIR}/sound/${s}.wav)
endforeach()
add_custom_command(OUTPUT ${kv_mouse_files}
  COMMAND make_mouse_data ${KV_DATA_OUTPUT_DIR}
  DEPENDS make_mouse_data
  COMMENT "Writing the pointer library and the click sounds")
add_custom_target(kv_mouse_data DEPENDS ${kv_mouse_files})
add_dependencies(kv_data kv_mouse_data)
