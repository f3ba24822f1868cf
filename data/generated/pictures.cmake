# The program's own pictures (toolbar strips, tray animation, splash picture,
# application icon), written by tools/make_pictures.
set(kv_picture_files ${KV_DATA_OUTPUT_DIR}/splash.jpg)
foreach(strip main_toolbar object_toolbar layer_toolbar align_toolbar crop_toolbar loading_toolbar
        window_menu object_list visible_locked insert_sound)
  list(APPEND kv_picture_files ${KV_DATA_OUTPUT_DIR}/ui3/${strip}.png)
endforeach()
foreach(n RANGE 0 340 20)
  list(APPEND kv_picture_files ${KV_DATA_OUTPUT_DIR}/ui3/16x16/${n}.png)
endforeach()
set(KV_ICON_SIZES 48 64 128 256)
foreach(s ${KV_ICON_SIZES})
  list(APPEND kv_picture_files ${KV_DATA_OUTPUT_DIR}/icons/${s}x${s}/kelvo.png)
endforeach()
add_custom_command(OUTPUT ${kv_picture_files}
  COMMAND make_pictures ${KV_DATA_OUTPUT_DIR}
  DEPENDS make_pictures
  COMMENT "Drawing the program's pictures")
add_custom_target(kv_pictures DEPENDS ${kv_picture_files})
add_dependencies(kv_data kv_pictures)
