# The Wayland test desktop's preload library for the portal backend
# (shm_cast_preload.c), for the tests and the screen-cast benchmark. It is
# loaded into a program of the system, so it is built without the sanitizers.
if(NOT TARGET kv_shm_cast_preload)
  add_library(kv_shm_cast_preload MODULE ${CMAKE_CURRENT_LIST_DIR}/shm_cast_preload.c)
  set_target_properties(kv_shm_cast_preload PROPERTIES COMPILE_OPTIONS "-O2;-Wall" LINK_OPTIONS "" PREFIX "")
  target_link_libraries(kv_shm_cast_preload PRIVATE ${CMAKE_DL_LIBS})
endif()
