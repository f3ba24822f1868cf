# The SWF player of the exported pages (cmake/KvPagePlayer.cmake makes it).
if(TARGET kv_page_player)
  add_dependencies(kv_data kv_page_player)
endif()
