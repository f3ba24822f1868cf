# The GUI tests start the real kelvo program, which needs the program
# folder's pictures.
if(TARGET kv_shell_tests)
  add_dependencies(kv_shell_tests kelvo kv_data)
  target_compile_definitions(kv_shell_tests PRIVATE KV_GUI_PROGRAM="$<TARGET_FILE:kelvo>")
endif()
if(TARGET kv_shell_tests)
  target_compile_definitions(kv_shell_tests PRIVATE KV_CMAKE_COMMAND="${CMAKE_COMMAND}")
endif()
# The install test installs the whole build, the hook library included.
if(TARGET kv_shell_tests AND TARGET kvsys)
  add_dependencies(kv_shell_tests kvsys)
endif()
