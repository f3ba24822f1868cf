# The pointer-style pictures of the images folder, written by tools/make_pointers.
set(kv_pointer_dir ${KV_DATA_OUTPUT_DIR}/images)
set(kv_pointer_files ${kv_pointer_dir}/cur1_0.tga ${kv_pointer_dir}/cur2_0.tga ${kv_pointer_dir}/cur3_0.tga)
add_custom_command(OUTPUT ${kv_pointer_files}
  COMMAND make_pointers ${KV_DATA_OUTPUT_DIR}
  DEPENDS make_pointers
  COMMENT "Writing the pointer-style pictures")
add_custom_target(kv_pointers DEPENDS ${kv_pointer_files})
add_dependencies(kv_data kv_pointers)
