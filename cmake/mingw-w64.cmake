# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads, as
# Qt needs) against a Qt built for that target, named by QV_QT_MINGW (a cache
# variable or the environment). Qt's host tools (moc, rcc, uic) are the
# build machine's; the tests run through Wine.
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DQV_QT_MINGW=/path/to/qt-6.4.2-x86_64-w64-mingw32
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT QV_QT_MINGW AND DEFINED ENV{QV_QT_MINGW})
  set(QV_QT_MINGW $ENV{QV_QT_MINGW})
endif()
if(NOT QV_QT_MINGW)
  message(FATAL_ERROR "Set QV_QT_MINGW to the Qt built for x86_64-w64-mingw32")
endif()
set(QV_QT_MINGW ${QV_QT_MINGW} CACHE PATH "The Qt built for x86_64-w64-mingw32")
# The try-compile projects see the same Qt.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_QT_MINGW)

set(CMAKE_FIND_ROOT_PATH ${QV_QT_MINGW} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_PREFIX_PATH ${QV_QT_MINGW})

set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# Programs built for the target (the language file's writer, the tests) run
# through Wine.
find_program(QV_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT QV_WINE64)
  find_program(QV_WINE64 NAMES wine64 wine)
endif()
if(QV_WINE64 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_WINE64})
endif()
