# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix-thread
# compilers when present). Used by the presentation add-in's own build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(kv_mingw x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${kv_mingw}-gcc-posix ${kv_mingw}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${kv_mingw}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${kv_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
