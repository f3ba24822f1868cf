# The GUI tests start the real kelvo program once it is built, and the plain
# stand-in window until then. Both need the program folder's pictures.
if(TARGET kv_shell_tests)
  if(TARGET kelvo)
    set(kv_gui_program $<TARGET_FILE:kelvo>)
    set(kv_gui_stand_in 0)
    add_dependencies(kv_shell_tests kelvo)
  else()
    set(kv_gui_program $<TARGET_FILE:kv_plain_window>)
    set(kv_gui_stand_in 1)
    add_dependencies(kv_shell_tests kv_plain_window)
  endif()
  add_dependencies(kv_shell_tests kv_data)
  target_compile_definitions(kv_shell_tests PRIVATE
    KV_GUI_PROGRAM="${kv_gui_program}" KV_GUI_PROGRAM_IS_STAND_IN=${kv_gui_stand_in})
endif()
if(TARGET kv_shell_tests)
  target_compile_definitions(kv_shell_tests PRIVATE KV_CMAKE_COMMAND="${CMAKE_COMMAND}")
endif()
# The install test installs the whole build, the hook library included.
if(TARGET kv_shell_tests AND TARGET kvsys)
  add_dependencies(kv_shell_tests kvsys)
endif()
