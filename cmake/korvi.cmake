# Shared build rules: one library per subsystem folder, one test program per test folder.

find_program(KORVI_CCACHE ccache)
if(KORVI_CCACHE)
  # The precompiled headers need these relaxations, or ccache never hits.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      ${KORVI_CCACHE})
endif()

if(KORVI_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KORVI_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Qt and OpenSSL come uninstrumented: their own locks are invisible to the sanitizer, and the
  # races it then reports inside them are silenced by this file, which every test program reads.
  # Options the caller puts in TSAN_OPTIONS come after these and win.
  set(KORVI_TEST_PROPERTIES ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=string_prepend:suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp:second_deadlock_stack=1:")
endif()

# Linking: LLVM's lld, when installed, links the test programs three times faster than GNU ld.
# (Debian 12's mold links as fast but aborts on some of our programs instead of linking them.)
find_program(KORVI_LLD ld.lld)
if(KORVI_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Unity build: each target compiles its files in batches of eight as one translation unit, which
# parses the shared headers once per batch instead of once per file. Names local to a file (anonymous
# namespaces, statics) therefore must not repeat within a target. KORVI_UNITY=OFF builds file by file.
option(KORVI_UNITY "Compile each target's files in batches (unity build)" ON)
set(CMAKE_UNITY_BUILD ${KORVI_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
if(KORVI_UNITY)
  # GCC warns when a class of an included file derives from one in an anonymous namespace, meant for
  # headers; in a unity build every .cpp is an included file, and every test fixture kept local to
  # its file would be reported. The file-by-file build (KORVI_UNITY=OFF) keeps the warning.
  add_compile_options(-Wno-subobject-linkage)
endif()

# The test programs' own files are compiled with -O1 in Release: the code under test keeps -O2, and
# the test files, which are most of the compile time, build a fifth faster.
set(KORVI_TEST_OPTIMIZATION $<$<CONFIG:Release>:-O1>)

# Qt headers every target precompiles. Widgets headers stay out: non-window code never sees them.
set(KORVI_PCH_CORE <QString> <QStringList> <QByteArray> <QList> <QHash> <QFile> <QDir> <QFileInfo>
    <vector> <string> <memory> <span> <mutex> <atomic> <functional>)
set(KORVI_PCH_WIDGETS ${KORVI_PCH_CORE} <QWidget> <QDialog> <QMainWindow> <QTreeView> <QAbstractItemModel>
    <QSplitter>)

# Three precompiled headers serve every target (core code, window code, tests), each made once by a
# host library of its own and reused by the others: a precompiled header takes as long as a dozen
# ordinary files. GCC refuses a reused header whose macros differ (-Winvalid-pch says so in the
# build log), so each host links what its users link that defines macros the headers read.
function(korvi_pch_hosts)
  set(host_source ${CMAKE_BINARY_DIR}/korvi_pch_host.cpp)
  file(CONFIGURE OUTPUT ${host_source} CONTENT "// Only here to make the shared precompiled headers.\n")
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_library(korvi_pch_core STATIC ${host_source})
  target_link_libraries(korvi_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(korvi_pch_core PRIVATE ${KORVI_PCH_CORE})
  add_library(korvi_pch_widgets STATIC ${host_source})
  target_link_libraries(korvi_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(korvi_pch_widgets PRIVATE ${KORVI_PCH_WIDGETS})
  add_library(korvi_pch_tests STATIC ${host_source})
  target_link_libraries(korvi_pch_tests PRIVATE Qt6::Core GTest::gtest)
  target_compile_options(korvi_pch_tests PRIVATE ${KORVI_TEST_OPTIMIZATION})
  target_precompile_headers(korvi_pch_tests PRIVATE <gtest/gtest.h> ${KORVI_PCH_CORE})
  foreach(host korvi_pch_core korvi_pch_widgets korvi_pch_tests)
    set_target_properties(${host} PROPERTIES UNITY_BUILD OFF)
  endforeach()
endfunction()

# Window classes live in files of their own whose names end in one of these words; they form a
# second library <target>_widgets that links Qt Widgets, so the rest never sees a widget header.
set(KORVI_WIDGET_FILES "_(dialog|window|page|sheet|widgets)\\.(cpp|h)$")

# korvi_library(<target> [SUBDIRS <folders...>] DEPS <libs...> [WIDGET_DEPS <libs...>]): every .cpp of
# the folder, or of the named subfolders instead.
# WINDOWS: the whole library is window code (it links Qt Widgets) and takes the windows' precompiled header.
function(korvi_library target)
  cmake_parse_arguments(ARG "WINDOWS" "" "SUBDIRS;DEPS;WIDGET_DEPS" ${ARGN})
  set(source_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(header_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_SUBDIRS)
    list(TRANSFORM ARG_SUBDIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE folders)
    list(TRANSFORM folders APPEND /*.cpp OUTPUT_VARIABLE source_globs)
    list(TRANSFORM folders APPEND /*.h OUTPUT_VARIABLE header_globs)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${source_globs})
  file(GLOB headers CONFIGURE_DEPENDS ${header_globs})
  set(widget_sources ${sources})
  set(widget_headers ${headers})
  list(FILTER widget_sources INCLUDE REGEX ${KORVI_WIDGET_FILES})
  list(FILTER widget_headers INCLUDE REGEX ${KORVI_WIDGET_FILES})
  list(FILTER sources EXCLUDE REGEX ${KORVI_WIDGET_FILES})
  list(FILTER headers EXCLUDE REGEX ${KORVI_WIDGET_FILES})
  if(widget_sources)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    add_library(${target}_widgets STATIC ${widget_sources} ${widget_headers})
    target_include_directories(${target}_widgets PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_widgets PUBLIC ${target} ${ARG_WIDGET_DEPS} Qt6::Widgets)
    set_target_properties(${target}_widgets PROPERTIES AUTOMOC ON)
    target_precompile_headers(${target}_widgets REUSE_FROM korvi_pch_widgets)
  endif()
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  if(ARG_WINDOWS)
    target_precompile_headers(${target} REUSE_FROM korvi_pch_widgets)
  else()
    target_precompile_headers(${target} REUSE_FROM korvi_pch_core)
  endif()
endfunction()

# korvi_tests(<folder> DEPS <libs...>): the folder's *_test.cpp files make one program with label
# unit, *_ui_test.cpp one with label ui, *_interop_test.cpp one with label interop.
function(korvi_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  include(GoogleTest)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  file(GLOB ui CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_ui_test.cpp)
  file(GLOB interop CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_interop_test.cpp)
  set(unit ${all})
  if(ui OR interop)
    list(REMOVE_ITEM unit ${ui} ${interop})
  endif()
  foreach(kind unit ui interop)
    if(${kind})
      set(exe korvi_${folder}_${kind}_tests)
      # The shell's frame, the views and the application are windows, so every test program of theirs runs a
      # QApplication.
      if(kind STREQUAL "ui" OR folder STREQUAL "shell" OR folder STREQUAL "views" OR folder STREQUAL "app")
        find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
        add_executable(${exe} ${${kind}} ${CMAKE_CURRENT_SOURCE_DIR}/test_main_ui.cpp)
        target_link_libraries(${exe} PRIVATE Qt6::Widgets Qt6::Test)
      else()
        add_executable(${exe} ${${kind}} ${CMAKE_CURRENT_SOURCE_DIR}/test_main.cpp)
      endif()
      target_link_libraries(${exe} PRIVATE ${ARG_DEPS} korvi_testsupport GTest::gtest GTest::gmock)
      foreach(dep ${ARG_DEPS})
        if(kind STREQUAL "ui" AND TARGET ${dep}_widgets)
          target_link_libraries(${exe} PRIVATE ${dep}_widgets)
        endif()
      endforeach()
      target_compile_definitions(${exe} PRIVATE KORVI_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data")
      target_precompile_headers(${exe} REUSE_FROM korvi_pch_tests)
      target_compile_options(${exe} PRIVATE ${KORVI_TEST_OPTIMIZATION})
      set_target_properties(${exe} PROPERTIES AUTOMOC ON)
      gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
                           PROPERTIES LABELS ${kind} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${KORVI_TEST_PROPERTIES})
    endif()
  endforeach()
endfunction()
