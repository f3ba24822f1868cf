# KWin's fake-input protocol for the test desktop's input (kwin_fake_input.h):
# its client code generated from the protocol's description at build time.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
find_file(KV_FAKE_INPUT_XML fake-input.xml PATHS /usr/share/plasma-wayland-protocols REQUIRED NO_DEFAULT_PATH)
set(fake_input_dir ${CMAKE_CURRENT_BINARY_DIR}/fake-input)
add_custom_command(
  OUTPUT ${fake_input_dir}/fake-input-client-protocol.h ${fake_input_dir}/fake-input-protocol.c
  COMMAND ${CMAKE_COMMAND} -E make_directory ${fake_input_dir}
  COMMAND ${WAYLAND_SCANNER} client-header ${KV_FAKE_INPUT_XML} ${fake_input_dir}/fake-input-client-protocol.h
  COMMAND ${WAYLAND_SCANNER} private-code ${KV_FAKE_INPUT_XML} ${fake_input_dir}/fake-input-protocol.c
  DEPENDS ${KV_FAKE_INPUT_XML}
  VERBATIM)
target_sources(kv_test_support PRIVATE ${fake_input_dir}/fake-input-client-protocol.h ${fake_input_dir}/fake-input-protocol.c)
# PUBLIC: the support sources are also built into the support tests.
target_include_directories(kv_test_support PUBLIC ${fake_input_dir})
target_link_libraries(kv_test_support PUBLIC PkgConfig::WAYLAND_CLIENT)
