# The libraries of the stack, all from Debian packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network DBus)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)

pkg_check_modules(LZO2 REQUIRED IMPORTED_TARGET lzo2)
# The export's pictures: the strongest deflate, writing zlib streams.
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(LIBART REQUIRED IMPORTED_TARGET libart-2.0)
pkg_check_modules(LAME REQUIRED IMPORTED_TARGET lame)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext xfixes xdamage xi xtst)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
# Which of sway's outputs its portal shares: their pictures, taken directly.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)

# The SWF player of the preview and the projector runs in Qt WebEngine; without
# it a player that shows only a notice is built, and everything else still is.
find_package(Qt6 QUIET COMPONENTS WebEngineWidgets)
option(KV_WEBENGINE "Play SWF movies in the preview and the projector through Qt WebEngine" ${Qt6WebEngineWidgets_FOUND})
if(KV_WEBENGINE AND NOT Qt6WebEngineWidgets_FOUND)
  message(FATAL_ERROR "KV_WEBENGINE is on but Qt WebEngine is not installed (Debian: qt6-webengine-dev)")
endif()

if(KV_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KV_BENCH)
  find_package(benchmark REQUIRED)
endif()
