# The sample projects (samples/<Name>/<Name>.kvr), drawn and written by
# tools/make_samples with the project file's own writer.
set(kv_sample_files "")
foreach(n GameMine record Mask Alpha)
  list(APPEND kv_sample_files ${KV_DATA_OUTPUT_DIR}/samples/${n}/${n}.kvr)
endforeach()
add_custom_command(OUTPUT ${kv_sample_files}
  COMMAND make_samples ${KV_DATA_OUTPUT_DIR}
  DEPENDS make_samples
  COMMENT "Drawing the sample projects")
add_custom_target(kv_samples DEPENDS ${kv_sample_files})
add_dependencies(kv_data kv_samples)
