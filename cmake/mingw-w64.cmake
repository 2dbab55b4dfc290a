# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Windows on Debian with mingw-w64 (the posix thread model,
# package g++-mingw-w64-x86-64-posix). Use with
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARUK_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TARUK_MINGW_PREFIX}-gcc-posix ${TARUK_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TARUK_MINGW_PREFIX}-g++-posix ${TARUK_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TARUK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARUK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and tools are started under Wine when the build runs them.
find_program(TARUK_WINE NAMES wine wine64)
if(TARUK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TARUK_WINE})
endif()
