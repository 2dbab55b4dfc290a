# SPDX-License-Identifier: MIT
# The Windows build, cross-compiled with mingw-w64 (cmake/mingw-w64.cmake) and included
# from the top level in place of the Linux backends. The engine is the same library;
# the program runs on the win32 backend (user32, gdi32, winmm, kernel32 only), the tools
# and the tests on the headless backend, and every executable takes its files, shared
# memory and process watching from the win32 file layer. Everything is linked
# statically, so a clean Windows needs no DLL beyond its own.

add_link_options(-static)
# The same sources give the same .exe: no link time in the header; Release drops symbols.
add_link_options(-Wl,--no-insert-timestamp $<$<CONFIG:Release>:-s>)
# printf and friends with C99 formats (%zu, %lld) instead of the old msvcrt ones.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)

set(TARUK_WIN32_DIR ${CMAKE_SOURCE_DIR}/src/platform/win32)

# Files, shared memory and process watching on kernel32, for every executable.
add_library(taruk_win32_files STATIC
    ${TARUK_WIN32_DIR}/files.cpp ${TARUK_WIN32_DIR}/file_replace.cpp
    ${TARUK_WIN32_DIR}/shared_memory.cpp ${TARUK_WIN32_DIR}/process_watch.cpp)
# UTF-8 and UTF-16, the wide command line, the recording's file.
target_sources(taruk_win32_files PRIVATE ${TARUK_WIN32_DIR}/win32_text.cpp
    ${TARUK_WIN32_DIR}/recording_file.cpp)
target_include_directories(taruk_win32_files PUBLIC src)
target_link_libraries(taruk_win32_files PUBLIC kernel32 shell32)
taruk_strict_warnings(taruk_win32_files)

# The program's window, keyboard, clock, sound and messages.
add_library(taruk_win32 STATIC
    ${TARUK_WIN32_DIR}/win32_window.cpp ${TARUK_WIN32_DIR}/win32_keys.cpp
    ${TARUK_WIN32_DIR}/win32_clock.cpp ${TARUK_WIN32_DIR}/win32_sound.cpp
    ${TARUK_WIN32_DIR}/win32_report.cpp)
target_include_directories(taruk_win32 PUBLIC src)
target_link_libraries(taruk_win32 PUBLIC taruk_platform_shared taruk_win32_files user32 gdi32 winmm
    kernel32)
taruk_strict_warnings(taruk_win32)

# The headless backend and taruk_use_backend come from the top level, as on Linux: the
# executable names its backend, and the engine's link interface puts it and the file layer
# after the engine.

add_executable(taruk WIN32 ${TARUK_WIN32_DIR}/win32_main.cpp)
taruk_use_backend(taruk taruk_win32)
taruk_strict_warnings(taruk)

file(GLOB TARUK_TOOLKIT_SOURCES CONFIGURE_DEPENDS tools/common/*.cpp)
taruk_platform_sources(TARUK_TOOLKIT_SOURCES)
add_library(taruk_toolkit STATIC ${TARUK_TOOLKIT_SOURCES})
target_include_directories(taruk_toolkit PUBLIC src tools)
target_link_libraries(taruk_toolkit PUBLIC taruk_engine)
taruk_strict_warnings(taruk_toolkit)

# The editor's model has no window code: the tests take it wherever they run, and
# taruk-edit.exe is built on it where SDL2 and ImGui are there.
file(GLOB TARUK_EDIT_MODEL_SOURCES CONFIGURE_DEPENDS tools/edit/model/*.cpp)
add_library(taruk_edit_model STATIC ${TARUK_EDIT_MODEL_SOURCES})
target_include_directories(taruk_edit_model PUBLIC src tools)
target_link_libraries(taruk_edit_model PUBLIC taruk_toolkit)
taruk_strict_warnings(taruk_edit_model)

set(TARUK_TOOLS)
# Each folder under tools/ but common/ (and the editor, which needs SDL2 and ImGui) is
# one console program taruk-<folder>.exe.
file(GLOB TARUK_TOOL_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tools/*)
foreach(dir ${TARUK_TOOL_DIRS})
    get_filename_component(tool ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND NOT tool STREQUAL "common" AND NOT tool STREQUAL "edit")
        file(GLOB tool_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
        taruk_platform_sources(tool_sources)
        if(tool_sources)
            add_executable(taruk-${tool} ${tool_sources})
            target_include_directories(taruk-${tool} PRIVATE src tools)
            target_link_libraries(taruk-${tool} PRIVATE taruk_toolkit)
            taruk_use_backend(taruk-${tool} taruk_headless)
            taruk_strict_warnings(taruk-${tool})
            list(APPEND TARUK_TOOLS taruk-${tool})
        endif()
    endif()
endforeach()

# Every program carries its icon, version information and manifest (data/windows),
# compiled by windres.
enable_language(RC)
set(TARUK_ICON ${CMAKE_SOURCE_DIR}/data/taruk.ico)
set(TARUK_MANIFEST ${CMAKE_SOURCE_DIR}/data/windows/taruk.manifest)
set(TARUK_VERSION_PATCH ${PROJECT_VERSION_PATCH})
if(TARUK_VERSION_PATCH STREQUAL "")
    set(TARUK_VERSION_PATCH 0)
endif()
set(TARUK_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${TARUK_VERSION_PATCH},0")
set(TARUK_DESCRIPTION_taruk "TARUK level viewer")
set(TARUK_DESCRIPTION_taruk-replay "TARUK replay: the viewer on scripted keys")
set(TARUK_DESCRIPTION_taruk-level "TARUK level files: build, check, print")
set(TARUK_DESCRIPTION_taruk-pack "TARUK texture packs and fonts")
set(TARUK_DESCRIPTION_taruk-preview "TARUK preview: a level shown in a running viewer")
set(TARUK_DESCRIPTION_taruk-tests "TARUK test suite")
set(TARUK_DESCRIPTION_taruk-edit "TARUK level editor")
function(taruk_windows_resources target)
    set(TARUK_EXE ${target})
    set(TARUK_DESCRIPTION "${TARUK_DESCRIPTION_${target}}")
    if(NOT TARUK_DESCRIPTION)
        set(TARUK_DESCRIPTION "TARUK ${target}")
    endif()
    set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
    configure_file(${CMAKE_SOURCE_DIR}/data/windows/resources.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${TARUK_ICON};${TARUK_MANIFEST}")
endfunction()
foreach(program taruk ${TARUK_TOOLS})
    taruk_windows_resources(${program})
endforeach()

if(TARUK_TESTS)
    enable_testing()
    # GoogleTest from the sources Debian's googletest package ships; nothing is fetched.
    set(TARUK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
    if(NOT EXISTS ${TARUK_GTEST_SOURCE}/googletest/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found in ${TARUK_GTEST_SOURCE} "
                            "(apt-get install googletest)")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TARUK_GTEST_SOURCE}/googletest ${CMAKE_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL)
    target_compile_options(gtest PRIVATE -w)
    target_compile_options(gtest_main PRIVATE -w)

    # Tests that need what only POSIX has (fork, posix_spawn, POSIX shared memory,
    # pidfds, resource limits, the case-folding path resolver, tools run through a POSIX
    # shell) are Linux's alone; scripts/run-windows-tests.sh drives the Windows tools.
    set(TARUK_POSIX_ONLY_TESTS posix_files_test.cpp pack_tool_test.cpp preview_test.cpp
        preview_tool_test.cpp replay_test.cpp sdl_backend_test.cpp
        data_directory_test.cpp program_runs_test.cpp file_io_test.cpp tool_edges_test.cpp)
    file(GLOB TARUK_TEST_SOURCES CONFIGURE_DEPENDS tests/*.cpp)
    foreach(name ${TARUK_POSIX_ONLY_TESTS})
        list(REMOVE_ITEM TARUK_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/${name})
    endforeach()
    # The renderer as first written, the yardstick of the renderer tests.
    file(GLOB TARUK_REFERENCE_SOURCES CONFIGURE_DEPENDS tests/reference/*.cpp)
    add_library(taruk_reference STATIC ${TARUK_REFERENCE_SOURCES})
    target_include_directories(taruk_reference PUBLIC src tests)

    add_executable(taruk-tests ${TARUK_TEST_SOURCES})
    taruk_windows_resources(taruk-tests)
    target_include_directories(taruk-tests PRIVATE src tests tools)
    target_link_libraries(taruk-tests PRIVATE taruk_reference taruk_edit_model taruk_toolkit gtest
        gtest_main)
    taruk_use_backend(taruk-tests taruk_headless)
    # The 8 MiB stack a Linux test gets: some tests keep a whole texture bank on it.
    target_link_options(taruk-tests PRIVATE -Wl,--stack,8388608)
    target_compile_definitions(taruk-tests PRIVATE
        TARUK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TARUK_BUILD_DIR="${CMAKE_BINARY_DIR}")
    # The program's key-binding reader, key recorder and messages need no window.
    target_link_libraries(taruk-tests PRIVATE taruk_platform_shared)
    # The browser backend's pure decisions are tested on every platform.
    target_sources(taruk-tests PRIVATE src/platform/web/web_logic.cpp)
    foreach(program taruk ${TARUK_TOOLS})
        add_dependencies(taruk-tests ${program})
    endforeach()
    # One ctest entry for the whole suite: each entry would start Wine once more.
    add_test(NAME taruk-tests COMMAND taruk-tests WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endif()

# taruk-preview.exe makes its preview blocks with an access list of this user alone
# (tools/common/preview_private_block_win32.cpp); the viewer and the other tools keep
# their imports.
if(TARGET taruk-preview)
    target_link_libraries(taruk-preview PRIVATE advapi32)
endif()

# The editor's Windows parts need no SDL: their tests run wherever the tests do.
if(TARGET taruk-tests)
    target_sources(taruk-tests PRIVATE tools/edit/platform/edit_platform_win32.cpp)
    # The preview block's access list (the token's user, the descriptor from its text).
    target_link_libraries(taruk-tests PRIVATE advapi32)
endif()

# SDL2 and Dear ImGui built from Debian's sources, where scripts/fetch-windows-sources.sh
# has fetched them, and the check that they work together.
include(${CMAKE_CURRENT_LIST_DIR}/windows-deps.cmake)
if(TARUK_WINDOWS_IMGUI)
    # A console program, so that what it found shows where it was started; SDL2main
    # gives its main() the command line in UTF-8.
    add_executable(taruk-imgui-check tests/windows/imgui_check.cpp)
    target_link_libraries(taruk-imgui-check PRIVATE SDL2::SDL2main taruk_win_imgui)

    # taruk-edit.exe: the editor of Linux, its operating-system parts from
    # tools/edit/platform/edit_platform_win32.cpp and the Windows preview child.
    file(GLOB TARUK_EDIT_SOURCES CONFIGURE_DEPENDS tools/edit/*.cpp)
    add_executable(taruk-edit WIN32 ${TARUK_EDIT_SOURCES}
        tools/edit/platform/edit_platform_win32.cpp)
    target_include_directories(taruk-edit PRIVATE src tools)
    target_link_libraries(taruk-edit PRIVATE taruk_edit_model SDL2::SDL2main taruk_win_imgui)
    # The preview block's access list, as for taruk-preview.exe.
    target_link_libraries(taruk-edit PRIVATE advapi32)
    taruk_use_backend(taruk-edit taruk_headless)
    taruk_strict_warnings(taruk-edit)
    # The icon (which SDL also gives the window), the version information and the
    # manifest of the other programs.
    taruk_windows_resources(taruk-edit)
endif()
