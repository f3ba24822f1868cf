# The GUI tests start the real kelvo program, which needs the program
# folder's pictures.
if(TARGET kv_shell_tests)
  add_dependencies(kv_shell_tests kelvo kv_data)
endif()
# The install test installs the whole build, the hook library included.
if(TARGET kv_shell_tests AND TARGET kvsys)
  add_dependencies(kv_shell_tests kvsys)
endif()
# A window to type into while a recording runs.
if(TARGET kv_shell_tests)
  add_executable(kv_typing_target ${CMAKE_CURRENT_LIST_DIR}/typing_target_main.cpp)
  target_link_libraries(kv_typing_target PRIVATE Qt6::Widgets)
  add_dependencies(kv_shell_tests kv_typing_target kvsys)
endif()
# The path editor's dialog on its own.
if(TARGET kv_shell_tests)
  add_executable(kv_path_editor_window ${CMAKE_CURRENT_LIST_DIR}/path_editor_window_main.cpp)
  target_link_libraries(kv_path_editor_window PRIVATE kv_dialogs_widgets)
  add_dependencies(kv_shell_tests kv_path_editor_window)
endif()
# A desktop portal that binds no hotkey and whose screen chooser stays open.
if(TARGET kv_shell_tests)
  add_executable(kv_standin_portal ${CMAKE_CURRENT_LIST_DIR}/standin_portal_main.cpp)
  target_link_libraries(kv_standin_portal PRIVATE kv_platform)
  add_dependencies(kv_shell_tests kv_standin_portal)
endif()
