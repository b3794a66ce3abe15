include(${CMAKE_CURRENT_LIST_DIR}/QvPrecompiled.cmake)

# LLVM's linker where it is installed: it links a test program several times
# faster than the system's. QV_LLD=OFF links with the compiler's default.
option(QV_LLD "Link with lld where it is installed" ON)
if(QV_LLD AND NOT CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QV_HAVE_LLD)
  if(QV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Shared settings for every target of the project: C++20 and warnings on;
# with QV_WERROR a warning fails the build; with QV_SANITIZE every target is
# built under AddressSanitizer and UndefinedBehaviorSanitizer, and any report
# of the latter ends the program; with QV_FUZZ as well, every target also
# records libFuzzer's coverage, so that the fuzz targets link the same
# instrumented libraries as the test programs. With QV_PCH the target gets a
# precompiled header once its folder is done (QvPrecompiled.cmake). Every text
# from a char array says its encoding (QT_NO_CAST_FROM_ASCII), but in the test
# programs and their helpers (a target whose QV_TEST_CODE is set), which may
# use plain literals.
function(qv_target_defaults target)
  qv_target_flags(${target})
  get_target_property(test_code ${target} QV_TEST_CODE)
  if(NOT test_code)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
  endif()
  if(QV_PCH)
    # A deferred call reads its arguments when it runs: put the name in now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL qv_precompile [[${target}]])")
  endif()
endfunction()

# The compile settings of qv_target_defaults, without the precompiled header.
function(qv_target_flags target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
    # Test code needs no more than the optimisation meant for debugging,
    # which compiles its long test functions faster than -O1 and still warns
    # of values used unset; its shared precompiled header is made alike
    # (QvPrecompiled.cmake), since GCC takes none made at another level.
    get_target_property(test_code ${target} QV_TEST_CODE)
    if(test_code)
      target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
    endif()
    if(QV_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(QV_SANITIZE)
      # A check that cannot recover cannot be suppressed either; the type
      # check of virtual calls recovers, and the tests' options halt on it.
      target_compile_options(${target} PRIVATE -fsanitize=address,undefined
        -fno-sanitize-recover=undefined -fsanitize-recover=vptr -fno-omit-frame-pointer)
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(QV_FUZZ)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endif()
endfunction()

# The environment of every test: the offscreen platform, and under the
# sanitizers their options, with the suppressions that tests/*.supp explain.
if(CMAKE_CROSSCOMPILING)
  # The report of a QtTest program comes through the emulator's file; the
  # emulator finds the Qt DLLs in QV_QT_MINGW. Wine hands no QT_ variable on
  # to a Windows program, and its windows are never exposed on the offscreen
  # platform there: the tests show them on Qt's windows platform, on the one
  # display that scripts/windows.sh starts.
  set(QV_TEST_ENV "QV_QTEST_LOG=1" "QV_QT_MINGW=${QV_QT_MINGW}")
else()
  set(QV_TEST_ENV "QT_QPA_PLATFORM=offscreen")
endif()
if(QV_SANITIZE)
  list(APPEND QV_TEST_ENV
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/tests/ubsan.supp")
endif()

# The system's names for OS-layer files, most particular first: a layer
# piece <what> of a subsystem is os_<what>_<name>.cpp for the first name that
# has a file, else the portable os_<what>_other.cpp.
if(WIN32)
  set(QV_OS_NAMES windows)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(QV_OS_NAMES linux posix)
elseif(UNIX)
  set(QV_OS_NAMES posix)
else()
  set(QV_OS_NAMES)
endif()

# Adds to <target> the OS-layer file of each piece named, from the folder of
# the calling CMakeLists.txt. Where that is not the portable fallback, the
# fallback is built as well, in an object library (<target>_os_other) that
# nothing links, so that it keeps compiling.
# qv_os_layer(<target> PIECES ... LIBS ...)
function(qv_os_layer target)
  cmake_parse_arguments(QV "" "" "PIECES;LIBS" ${ARGN})
  set(fallbacks "")
  foreach(what IN LISTS QV_PIECES)
    set(chosen os_${what}_other.cpp)
    foreach(system IN LISTS QV_OS_NAMES)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/os_${what}_${system}.cpp)
        set(chosen os_${what}_${system}.cpp)
        break()
      endif()
    endforeach()
    target_sources(${target} PRIVATE ${chosen})
    # Nothing runs the fallback: the sanitizer build leaves its compiling to
    # the normal build.
    if(NOT chosen STREQUAL "os_${what}_other.cpp" AND NOT QV_SANITIZE)
      list(APPEND fallbacks os_${what}_other.cpp)
    endif()
  endforeach()
  if(NOT fallbacks)
    return()
  endif()
  # A unity build of the target compiles its fallbacks as one file too.
  set(fallback ${target}_os_other)
  add_library(${fallback} OBJECT ${fallbacks})
  target_include_directories(${fallback} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${fallback} PRIVATE ${QV_LIBS})
  target_compile_definitions(${fallback} PRIVATE
    $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  get_target_property(test_code ${target} QV_TEST_CODE)
  get_target_property(unity ${target} UNITY_BUILD)
  set_target_properties(${fallback} PROPERTIES QV_TEST_CODE "${test_code}" UNITY_BUILD "${unity}"
    UNITY_BUILD_BATCH_SIZE 0)
  qv_target_defaults(${fallback})
endfunction()

# A layer library: qv_library(<name> SOURCES ... [OS <piece>...] LIBS ...),
# with the OS-layer file of each piece chosen by qv_os_layer.
function(qv_library name)
  cmake_parse_arguments(QV "" "" "SOURCES;OS;LIBS" ${ARGN})
  qt_add_library(${name} STATIC ${QV_SOURCES})
  set_property(GLOBAL APPEND PROPERTY QV_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${QV_LIBS})
  qv_target_defaults(${name})
  if(QV_OS)
    qv_os_layer(${name} PIECES ${QV_OS} LIBS ${QV_LIBS})
  endif()
endfunction()

# Through an emulator (Wine) a test may take several times as long.
if(CMAKE_CROSSCOMPILING)
  set(QV_TEST_TIMEOUT 900)
else()
  set(QV_TEST_TIMEOUT 300)
endif()

# The test code, compiled once: a sanitizer build links its test programs from
# the objects of a normal build of the same sources (QV_TEST_OBJECTS_FROM, that
# build's folder), against its own instrumented libraries. Only the program's
# code is instrumented there, which is what its suite is for; the test code is
# compiled and checked in the normal build. A normal build lists each test
# target's objects in test_objects/<target>.txt.
set(QV_TEST_OBJECTS_FROM "" CACHE PATH "A normal build whose test objects this build links")

# A test program or library: qv_test_target(<name> EXECUTABLE|STATIC <sources>...)
function(qv_test_target name kind)
  if(NOT QV_TEST_OBJECTS_FROM)
    if(kind STREQUAL "EXECUTABLE")
      qt_add_executable(${name} ${ARGN})
    else()
      qt_add_library(${name} STATIC ${ARGN})
    endif()
    set_target_properties(${name} PROPERTIES QV_TEST_CODE ON)
    qv_target_defaults(${name})
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test_objects/${name}.txt
      CONTENT "$<JOIN:$<TARGET_OBJECTS:${name}>,\n>\n")
    return()
  endif()
  set(list ${QV_TEST_OBJECTS_FROM}/test_objects/${name}.txt)
  if(NOT EXISTS ${list})
    message(FATAL_ERROR "${name}: no ${list}; configure the normal build there first")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} objects)
  set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${name} ${objects})
  else()
    add_library(${name} STATIC ${objects})
  endif()
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  qv_target_flags(${name})
  qv_from_normal_build(${name} ${objects})
endfunction()

# `target` is built from `files` that the normal build's target of the same
# name makes: qv_from_normal_build(<target> <files>...)
function(qv_from_normal_build target)
  add_dependencies(${target} qv_test_objects)
  set_property(GLOBAL APPEND PROPERTY QV_TEST_OBJECTS ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QV_TEST_OBJECT_TARGETS ${target})
  get_property(scheduled GLOBAL PROPERTY QV_TEST_OBJECTS_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY QV_TEST_OBJECTS_SCHEDULED TRUE)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qv_test_objects_target)
  endif()
endfunction()

# The normal build brings the test objects up to date first, once
# all are known.
function(qv_test_objects_target)
  get_property(objects GLOBAL PROPERTY QV_TEST_OBJECTS)
  get_property(targets GLOBAL PROPERTY QV_TEST_OBJECT_TARGETS)
  add_custom_target(qv_test_objects
    COMMAND ${CMAKE_COMMAND} --build ${QV_TEST_OBJECTS_FROM} --target ${targets}
    BYPRODUCTS ${objects}
    COMMENT "Test objects of ${QV_TEST_OBJECTS_FROM}"
    VERBATIM)
endfunction()

# A QtTest executable registered with CTest, run on the offscreen platform.
# qv_add_test(<name> SOURCES ... LIBS ... [ENV VAR=value ...] [ALONE <function> ...] [MOUNTS <function> ...])
# ALONE: these test functions run as CTest tests of their own (<name>.<function>),
# beside the rest, which <name> runs: every other function of its first source's
# `private slots:`.
function(qv_add_test name)
  cmake_parse_arguments(QV "" "" "SOURCES;LIBS;ENV;ALONE;MOUNTS" ${ARGN})
  qv_test_target(${name} EXECUTABLE ${QV_SOURCES})
  # Widgets and Network too, so that every test program shares one
  # precompiled header (QvPrecompiled.cmake).
  target_link_libraries(${name} PRIVATE Qt6::Test Qt6::Widgets Qt6::Network ${QV_LIBS})
  set(rest "")
  if(QV_ALONE OR QV_MOUNTS)
    list(GET QV_SOURCES 0 source)
    qv_test_functions(functions ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    foreach(function IN LISTS QV_ALONE QV_MOUNTS)
      if(NOT function IN_LIST functions)
        message(FATAL_ERROR "${name}: no test function ${function} in ${source}")
      endif()
    endforeach()
    set(rest ${functions})
    list(REMOVE_ITEM rest ${QV_ALONE} ${QV_MOUNTS})
  endif()
  set(tests ${name})
  add_test(NAME ${name} COMMAND ${name} ${rest})
  foreach(function IN LISTS QV_ALONE)
    add_test(NAME ${name}.${function} COMMAND ${name} ${function})
    list(APPEND tests ${name}.${function})
  endforeach()
  # MOUNTS: functions that run alone in a mount namespace of their own where
  # one can be had (tests/support/private_mounts.sh), to mount folders
  # read-only for themselves.
  foreach(function IN LISTS QV_MOUNTS)
    if(CMAKE_CROSSCOMPILING)
      add_test(NAME ${name}.${function} COMMAND ${name} ${function})
    else()
      add_test(NAME ${name}.${function}
        COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/private_mounts.sh
                $<TARGET_FILE:${name}> ${function})
    endif()
    list(APPEND tests ${name}.${function})
  endforeach()
  set_tests_properties(${tests} PROPERTIES
    ENVIRONMENT "${QV_TEST_ENV};${QV_ENV}"
    TIMEOUT ${QV_TEST_TIMEOUT})
endfunction()

# The test functions a QtTest source declares under `private slots:`, without
# the _data functions and the ones QtTest calls by itself.
function(qv_test_functions out source)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(FIND "${text}" "private slots:" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${source}: no private slots")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "};" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  string(REGEX MATCHALL "void [A-Za-z0-9_]+\\(\\);" declarations "${text}")
  set(functions "")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE "void ([A-Za-z0-9_]+).*" "\\1" function "${declaration}")
    if(NOT function MATCHES "_data$|^(init|cleanup)(TestCase)?$")
      list(APPEND functions ${function})
    endif()
  endforeach()
  set(${out} ${functions} PARENT_SCOPE)
endfunction()

# A libFuzzer target: qv_add_fuzzer(<name> SOURCES ... LIBS ... CORPUS <dir>).
# Its code is compiled as every other target's (QV_FUZZ); libFuzzer's main is
# linked in.
function(qv_add_fuzzer name)
  cmake_parse_arguments(QV "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${QV_SOURCES})
  target_link_libraries(${name} PRIVATE ${QV_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  qv_target_defaults(${name})
  set_property(GLOBAL APPEND PROPERTY QV_FUZZERS "${name}|${QV_CORPUS}")
endfunction()
