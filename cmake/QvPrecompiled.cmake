# Precompiled headers, shared: the targets of one kind reuse one header
# (REUSE_FROM) that a small target of its own makes, so the Qt headers are
# parsed a few times a build instead of once a file.
#
# GCC takes a precompiled header only where every macro set when it was made
# is set alike, and no macro its headers test is set besides. So each shared
# header is made with the fewest definitions: QT_CORE_LIB and no other module
# macro, which only QtTest's headers test, so that one header of the Core and
# Widgets headers serves targets with and without Widgets. All but the test
# code is built with QT_NO_CAST_FROM_ASCII (qv_target_defaults) and shares
# one; the test programs share one that holds QtTest (see QV_PCH_TEST). A
# target with any other Qt definition of its own (QT_USE_QSTRINGBUILDER),
# which Qt's headers may test, makes its own. -Winvalid-pch (added by CMake) with QV_WERROR fails the build
# if a reuse is ever refused.

set(QV_PCH_CORE <QByteArray> <QHash> <QList> <QObject> <QPointer> <QString> <QStringList>
  <QTimer> <QVariant> <algorithm> <functional> <memory> <optional> <vector>)
set(QV_PCH_WIDGETS ${QV_PCH_CORE} <QApplication> <QFont> <QWidget>)
# The test programs' own: QtTest tests the module macros, so its users link the
# same modules (Widgets and Network), and the test folder macros, which differ
# by folder, are taken away from them (only QFINDTESTDATA reads them).
set(QV_PCH_TEST ${QV_PCH_WIDGETS} <QDir> <QFile> <QSignalSpy> <QTcpSocket> <QTemporaryDir> <QTest>)
set(QV_PCH_TEST_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

# Whether `target` links Qt module `module` (Qt6::<module>), directly or through
# one of our own targets.
function(qv_links_qt out target module)
  set(found FALSE)
  set(seen "")
  set(queue ${target})
  while(queue AND NOT found)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL "Qt6::${module}" OR current STREQUAL "Qt::${module}")
      set(found TRUE)
      break()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported AND NOT current MATCHES "^Qt6?::")
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      # A plain target name; generator expressions and flags are skipped.
      if(link AND NOT link MATCHES "[$<>]" AND TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The definitions a target compiles with, its own and those it copies from
# another target ($<TARGET_PROPERTY:other,COMPILE_DEFINITIONS>).
function(qv_own_definitions out target)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  set(result "")
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^\\$<TARGET_PROPERTY:([^,>]+),COMPILE_DEFINITIONS>$")
      qv_own_definitions(copied ${CMAKE_MATCH_1})
      list(APPEND result ${copied})
    elseif(definition)
      list(APPEND result ${definition})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The target that makes the shared header of a kind: qv_pch_<kind>, where kind is
# qt, qt_lib for the libraries' flavour, or test; with _main for MinGW's GUI
# programs.
function(qv_pch_maker kind)
  set(name qv_pch_${kind})
  if(TARGET ${name})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/qv_pch_maker.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Makes a shared precompiled header.\n")
  add_library(${name} OBJECT ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  if(kind MATCHES "^test")
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Network Qt6::Test)
    target_compile_options(${name} PRIVATE ${QV_PCH_TEST_OPTIONS})
    # Made at the test code's own optimisation (qv_target_flags): GCC takes
    # no header made at another level (GCC 13 says so, GCC 12 may crash).
    set_target_properties(${name} PROPERTIES QV_TEST_CODE ON)
    target_precompile_headers(${name} PRIVATE ${QV_PCH_TEST})
  else()
    # Core's definitions and options; of Gui and Widgets only the folders.
    target_link_libraries(${name} PRIVATE Qt6::Core)
    target_include_directories(${name} SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
      $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
    target_precompile_headers(${name} PRIVATE ${QV_PCH_WIDGETS})
  endif()
  if(kind MATCHES "_lib")
    target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_ASCII)
  endif()
  if(kind MATCHES "_main$")
    target_compile_definitions(${name} PRIVATE QT_NEEDS_QMAIN)
  endif()
  qv_target_flags(${name})
endfunction()

# Gives `target` its precompiled header: the shared one of its kind, or one of
# its own. Runs at the end of the target's folder, once its links and
# definitions are all set.
function(qv_precompile target)
  qv_links_qt(core ${target} Core)
  if(NOT core)
    return()  # no Qt, nothing worth precompiling
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(automoc ${target} AUTOMOC)
  if(type STREQUAL "EXECUTABLE" AND automoc)
    # A program's classes are in its sources, which include their moc files:
    # the file that gathers the rest is empty, and loading the header would
    # cost it most of a second.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  qv_own_definitions(definitions ${target})
  qv_links_qt(widgets ${target} Widgets)
  qv_links_qt(network ${target} Network)
  qv_links_qt(test ${target} Test)
  if(widgets AND network AND test AND NOT "QT_NO_CAST_FROM_ASCII" IN_LIST definitions)
    set(kind test)
    set(headers ${QV_PCH_TEST})
    target_compile_options(${target} PRIVATE ${QV_PCH_TEST_OPTIONS})
  elseif(widgets)
    set(kind qt)
    set(headers ${QV_PCH_WIDGETS})
  else()
    set(kind qt)
    set(headers ${QV_PCH_CORE})
  endif()
  set(qt_definitions ${definitions})
  list(FILTER qt_definitions INCLUDE REGEX "^QT_")
  list(REMOVE_ITEM qt_definitions QT_NO_CAST_FROM_ASCII)
  if(qt_definitions)
    qv_compile_units(units ${target})
    if(units GREATER_EQUAL 3)
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
    return()
  endif()
  if("QT_NO_CAST_FROM_ASCII" IN_LIST definitions)
    string(APPEND kind _lib)
  endif()
  # A MinGW GUI program gets QT_NEEDS_QMAIN from Qt's entry point, as the
  # link interface of Qt6::Core decides.
  get_target_property(gui ${target} WIN32_EXECUTABLE)
  get_target_property(no_entry ${target} qt_no_entrypoint)
  if(MINGW AND type STREQUAL "EXECUTABLE" AND gui AND NOT no_entry)
    string(APPEND kind _main)
  endif()
  # The shared headers are handed out once every target is known.
  get_property(kinds GLOBAL PROPERTY QV_PCH_KINDS)
  if(NOT kinds)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qv_share_precompiled)
  endif()
  if(NOT kind IN_LIST kinds)
    set_property(GLOBAL APPEND PROPERTY QV_PCH_KINDS ${kind})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_PCH_USERS_${kind} ${target})
endfunction()

# The files the compiler is run on for `target`: its sources, or in a unity
# build their batches.
function(qv_compile_units out target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  get_target_property(unity ${target} UNITY_BUILD)
  if(unity AND count GREATER 0)
    get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
    if(batch GREATER 0)
      math(EXPR count "(${count} + ${batch} - 1) / ${batch}")
    else()
      set(count 1)
    endif()
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# Gives each target its kind's shared header, where the kind's targets have
# enough sources between them to pay for making it: a header costs as much as
# several files, and a kind of one or two files (the sanitizer build's
# program, with its tests taken from the normal build, or a library compiled
# as one unity file) is built faster without. The same holds for a header of
# a target's own.
function(qv_share_precompiled)
  get_property(kinds GLOBAL PROPERTY QV_PCH_KINDS)
  foreach(kind IN LISTS kinds)
    get_property(users GLOBAL PROPERTY QV_PCH_USERS_${kind})
    set(files 0)
    foreach(user IN LISTS users)
      qv_compile_units(units ${user})
      math(EXPR files "${files} + ${units}")
    endforeach()
    if(files LESS 3)
      continue()
    endif()
    qv_pch_maker(${kind})
    foreach(user IN LISTS users)
      target_precompile_headers(${user} REUSE_FROM qv_pch_${kind})
    endforeach()
  endforeach()
endfunction()
