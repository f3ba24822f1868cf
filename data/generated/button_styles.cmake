# The built-in button styles (images/button<n>_<k>.tga), written by
# tools/make_button_styles.
set(kv_button_style_files "")
foreach(n RANGE 0 11)
  foreach(k RANGE 0 3)
    list(APPEND kv_button_style_files ${KV_DATA_OUTPUT_DIR}/images/button${n}_${k}.tga)
  endforeach()
endforeach()
add_custom_command(OUTPUT ${kv_button_style_files}
  COMMAND make_button_styles ${KV_DATA_OUTPUT_DIR}
  DEPENDS make_button_styles
  COMMENT "Drawing the built-in button styles")
add_custom_target(kv_button_styles DEPENDS ${kv_button_style_files})
add_dependencies(kv_data kv_button_styles)
