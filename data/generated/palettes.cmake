# The palette files of the images folder, written by tools/make_palettes.
set(kv_palette_dir ${KV_DATA_OUTPUT_DIR}/images)
set(kv_palette_files
  ${kv_palette_dir}/windows_standard.act
  ${kv_palette_dir}/grayscale.act
  ${kv_palette_dir}/windows_xp.act
  ${kv_palette_dir}/windows_xp_olive_green.act
  ${kv_palette_dir}/windows_xp_silver.act)
add_custom_command(OUTPUT ${kv_palette_files}
  COMMAND make_palettes ${kv_palette_dir}
  DEPENDS make_palettes
  COMMENT "Writing the palette files")
add_custom_target(kv_palettes DEPENDS ${kv_palette_files})
add_dependencies(kv_data kv_palettes)
