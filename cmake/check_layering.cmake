# Checks the layering that the build relies on, by reading the #include lines
# of every source and header under SOURCE_DIR (build folders and hidden
# folders left out):
#
# - Qt headers are included only by the platform's sources (platform/win,
#   platform/afx) and by the programs that drive Qt widgets themselves: the
#   tests of the platform, of the control adapter and of the recorder's
#   windows (with the stand-in control or the real one), their shared Qt
#   entry, the window and device-list benchmarks, the minimal Qt dialog the
#   window benchmark measures against, and the picture generator. In
#   particular no public header of the platform or of the engine includes one.
# - The public headers (platform/include, engine/include,
#   engine/control/include) include no internal header: a quoted include
#   names another public header.
# - The sound-server and codec libraries (libpulse, FFmpeg) are included only
#   by the engine's own sources.
# - The framework (platform/afx) reaches the window manager only through its
#   Qt-free hooks header: its sources include no Qt header, and of
#   platform/win's headers only user_hooks.h (besides the public headers and
#   the framework's own afx_*.h).
#
# Usage: cmake -DSOURCE_DIR=<top of the tree> -P check_layering.cmake
# Prints every offending line and fails when there is one.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layering: SOURCE_DIR is not set")
endif()

# Where Qt may be included (paths relative to SOURCE_DIR; a trailing slash
# names a folder).
set(qt_allowed
  platform/win/
  platform/afx/
  tests/capture_binding/
  tests/common/
  tests/engine_control/
  tests/live_window/
  tests/platform/
  tests/platform_hidpi/
  tests/platform_x11/
  tests/recorder/
  tests/recorder_themes/
  tests/recorder_x11/
  bench/lists.cpp
  bench/floor.cpp
  bench/recording_cost.cpp
  bench/skin_button.cpp
  bench/window.cpp
  bench/window_programs.h
  tools/)
set(public_dirs platform/include engine/include engine/control/include)
set(audio_allowed engine/)

set(qt_include "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9]*/[^>]*|q[a-z0-9_]+\\.h)>")
set(audio_include "^[ \t]*#[ \t]*include[ \t]*<(pulse|libavcodec|libavformat|libavutil|libswresample)/")
set(quoted_include "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")

function(starts_with_any path prefixes out)
  foreach(prefix IN LISTS prefixes)
    string(FIND "${path}" "${prefix}" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Every source and header, outside build and hidden folders.
file(GLOB top RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(files)
foreach(entry IN LISTS top)
  if(entry MATCHES "^(build|\\.)")
    continue()
  endif()
  if(IS_DIRECTORY ${SOURCE_DIR}/${entry})
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR}
      ${SOURCE_DIR}/${entry}/*.h ${SOURCE_DIR}/${entry}/*.hpp
      ${SOURCE_DIR}/${entry}/*.cpp ${SOURCE_DIR}/${entry}/*.c)
    list(APPEND files ${found})
  elseif(entry MATCHES "\\.(h|hpp|cpp|c)$")
    list(APPEND files ${entry})
  endif()
endforeach()

# The names of the public headers.
set(public_names)
foreach(dir IN LISTS public_dirs)
  file(GLOB names RELATIVE ${SOURCE_DIR}/${dir} ${SOURCE_DIR}/${dir}/*.h)
  list(APPEND public_names ${names})
endforeach()

set(faults)
foreach(file IN LISTS files)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  starts_with_any("${file}" "${qt_allowed}" qt_ok)
  starts_with_any("${file}" "${audio_allowed}" audio_ok)
  set(public FALSE)
  foreach(dir IN LISTS public_dirs)
    get_filename_component(parent ${file} DIRECTORY)
    if(parent STREQUAL dir)
      set(public TRUE)
    endif()
  endforeach()
  if(public)
    set(qt_ok FALSE)
    set(audio_ok FALSE)
  endif()
  set(framework FALSE)
  if(file MATCHES "^platform/afx/")
    set(framework TRUE)
    set(qt_ok FALSE)
  endif()
  foreach(line IN LISTS lines)
    if(framework AND line MATCHES "${quoted_include}")
      if(NOT CMAKE_MATCH_1 IN_LIST public_names AND NOT CMAKE_MATCH_1 MATCHES "^(afx_[a-z_]+\\.h|user_hooks\\.h)$")
        list(APPEND faults "${file}: the framework includes a window manager header other than user_hooks.h: ${line}")
      endif()
    endif()
    if(NOT qt_ok AND line MATCHES "${qt_include}")
      list(APPEND faults "${file}: a Qt header outside the platform's sources: ${line}")
    endif()
    if(NOT audio_ok AND line MATCHES "${audio_include}")
      list(APPEND faults "${file}: an audio library header outside the engine's sources: ${line}")
    endif()
    if(public AND line MATCHES "${quoted_include}")
      if(NOT CMAKE_MATCH_1 IN_LIST public_names)
        list(APPEND faults "${file}: a public header includes a header that is not public: ${line}")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Layering broken:\n${text}")
endif()
list(LENGTH files count)
message(STATUS "Layering holds in ${count} files")
