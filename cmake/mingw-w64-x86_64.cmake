# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model, so
# libstdc++ has std::thread and std::mutex). scripts/build-windows passes
# QINGLUAN_MINGW_PREFIXES: the folders its cached third-party builds are installed in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

# Libraries and headers only from the MinGW sysroot and the cached builds, never from the
# build machine's /usr; programs (pkg-config, moc) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${QINGLUAN_MINGW_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QINGLUAN_MINGW_PREFIXES)

set(pkg_config_dirs /usr/${triple}/lib/pkgconfig)
foreach(prefix ${QINGLUAN_MINGW_PREFIXES})
  list(APPEND pkg_config_dirs ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" pkg_config_dirs "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Static programs: no GCC runtime DLLs, winpthread or zlib DLL to ship beside them. The
# platform's search order would find zlib's import library first.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
