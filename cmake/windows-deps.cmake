# SPDX-License-Identifier: MIT
# SDL2 and Dear ImGui for the Windows build, from the Debian sources that
# scripts/fetch-windows-sources.sh unpacks under build-win-deps/. Included from
# cmake/windows.cmake; without those sources it only says so, and the Windows build goes
# on without the programs that need them.
#
# Both libraries are built once, at configure time, with the same mingw-w64 toolchain,
# and installed into a prefix under build-win-deps/prefix/ whose name carries the
# version and a digest of how it was built: a second configure, or a fresh build tree,
# finds them there and builds nothing. SDL2 is its own CMake build (static, with the
# Windows video and input and the Direct3D and software renderers, no audio: what uses
# it draws and reads the keyboard and mouse only); ImGui's core, its SDL2 and
# SDL_Renderer backends and its std::string helpers are built by cmake/imgui/.
#
# Defines, when the sources are there: TARUK_WINDOWS_IMGUI (ON) and the imported targets
# SDL2::SDL2-static, SDL2::SDL2main and taruk_win_imgui (ImGui with SDL2, include
# "imgui.h", "imgui_impl_sdl.h", "imgui_impl_sdlrenderer.h", "imgui_stdlib.h").

set(TARUK_WINDOWS_IMGUI OFF)
set(TARUK_WINDOWS_DEPS_DIR ${CMAKE_SOURCE_DIR}/build-win-deps CACHE PATH
    "Where scripts/fetch-windows-sources.sh unpacked SDL2 and Dear ImGui")
set(TARUK_WINDOWS_DEPS_JOBS 4 CACHE STRING "Parallel jobs of the SDL2 and ImGui builds")
if(NOT EXISTS ${TARUK_WINDOWS_DEPS_DIR}/windows-sources.cmake)
    message(STATUS "SDL2 and Dear ImGui for Windows are not built: their sources are not in "
                   "${TARUK_WINDOWS_DEPS_DIR} (bash scripts/fetch-windows-sources.sh)")
    return()
endif()
include(${TARUK_WINDOWS_DEPS_DIR}/windows-sources.cmake)
foreach(source ${TARUK_WIN_SDL2_SOURCE}/CMakeLists.txt ${TARUK_WIN_IMGUI_SOURCE}/imgui.cpp)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "${source} is missing: run scripts/fetch-windows-sources.sh again")
    endif()
endforeach()

# taruk_build_dependency(NAME KEY SOURCE_DIR PREFIX_VAR [cmake arguments...]): configures,
# builds and installs SOURCE_DIR into build-win-deps/prefix/NAME-KEY-DIGEST unless a
# finished install is there already, and sets PREFIX_VAR to that prefix. The digest covers
# the arguments, the compilers and SOURCE_DIR's CMakeLists.txt, so a change of any of them
# builds anew.
function(taruk_build_dependency name key source prefix_var)
    set(arguments -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
        -DCMAKE_BUILD_TYPE=Release ${ARGN})
    file(SHA256 ${source}/CMakeLists.txt recipe)
    set(inputs ${arguments} ${CMAKE_C_COMPILER} ${CMAKE_C_COMPILER_VERSION} ${CMAKE_CXX_COMPILER}
        ${CMAKE_CXX_COMPILER_VERSION} ${recipe})
    string(SHA256 digest "${inputs}")
    string(SUBSTRING ${digest} 0 12 digest)
    set(prefix ${TARUK_WINDOWS_DEPS_DIR}/prefix/${name}-${key}-${digest})
    set(${prefix_var} ${prefix} PARENT_SCOPE)
    # Two build trees configured at once build it once; the second waits and finds it.
    file(MAKE_DIRECTORY ${TARUK_WINDOWS_DEPS_DIR}/prefix)
    file(LOCK ${prefix}.lock GUARD FUNCTION TIMEOUT 1800)
    if(EXISTS ${prefix}/taruk-built)
        message(STATUS "${name} ${key}: ${prefix}")
        return()
    endif()
    message(STATUS "${name} ${key}: building it into ${prefix} (once)")
    set(build_dir ${TARUK_WINDOWS_DEPS_DIR}/build/${name}-${key}-${digest})
    set(log ${TARUK_WINDOWS_DEPS_DIR}/logs/${name}-${key}-${digest})
    file(MAKE_DIRECTORY ${TARUK_WINDOWS_DEPS_DIR}/logs)
    file(REMOVE_RECURSE ${build_dir} ${prefix})
    string(TIMESTAMP started %s)
    foreach(step configure build install)
        if(step STREQUAL "configure")
            set(command ${CMAKE_COMMAND} -S ${source} -B ${build_dir} -G ${CMAKE_GENERATOR}
                -DCMAKE_INSTALL_PREFIX=${prefix} ${arguments})
        elseif(step STREQUAL "build")
            set(command ${CMAKE_COMMAND} --build ${build_dir} -j ${TARUK_WINDOWS_DEPS_JOBS})
        else()
            set(command ${CMAKE_COMMAND} --install ${build_dir})
        endif()
        execute_process(COMMAND ${command} OUTPUT_FILE ${log}.${step} ERROR_FILE ${log}.${step}
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            file(READ ${log}.${step} output)
            string(LENGTH "${output}" length)
            if(length GREATER 4000)
                math(EXPR from "${length} - 4000")
                string(SUBSTRING "${output}" ${from} 4000 output)
            endif()
            message(FATAL_ERROR "${name} ${key}: the ${step} step failed (${log}.${step}):\n"
                                "${output}")
        endif()
    endforeach()
    # The mark of a finished install, written last: an interrupted build is done again.
    string(TIMESTAMP finished %s)
    math(EXPR seconds "${finished} - ${started}")
    file(WRITE ${prefix}/taruk-built "${name} ${key}, built in ${seconds} s\n")
    file(REMOVE_RECURSE ${build_dir})
    message(STATUS "${name} ${key}: built in ${seconds} s")
endfunction()

# SDL2: what a windowed program that draws with SDL_Renderer needs, and no more. Audio
# stays out (no sound is played through SDL here), and so do the HIDAPI drivers and
# the test library.
taruk_build_dependency(sdl2 ${TARUK_WIN_SDL2_VERSION} ${TARUK_WIN_SDL2_SOURCE} sdl2_prefix
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_AUDIO=OFF -DSDL_HIDAPI=OFF
    -DSDL_VIDEO=ON -DSDL_RENDER=ON -DSDL_RENDER_D3D=ON -DSDL_DIRECTX=ON -DSDL2_DISABLE_UNINSTALL=ON)
taruk_build_dependency(imgui ${TARUK_WIN_IMGUI_VERSION} ${CMAKE_SOURCE_DIR}/cmake/imgui
    imgui_prefix -DTARUK_IMGUI_SOURCE=${TARUK_WIN_IMGUI_SOURCE}
    -DSDL2_DIR=${sdl2_prefix}/lib/cmake/SDL2)

# The toolchain searches under the mingw-w64 root only; these prefixes are outside it.
# A prefix found by an earlier configure may be another build's now: it is looked up anew.
unset(SDL2_DIR CACHE)
find_package(SDL2 CONFIG REQUIRED PATHS ${sdl2_prefix}/lib/cmake/SDL2 NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH)
add_library(taruk_win_imgui STATIC IMPORTED)
set_target_properties(taruk_win_imgui PROPERTIES
    IMPORTED_LOCATION ${imgui_prefix}/lib/libimgui.a
    INTERFACE_INCLUDE_DIRECTORIES ${imgui_prefix}/include/imgui
    INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
set(TARUK_WINDOWS_IMGUI ON)
