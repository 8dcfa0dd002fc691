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

# Qt headers every target precompiles. Widgets headers stay out: non-window code never sees them.
set(KORVI_PCH_CORE <QString> <QStringList> <QByteArray> <QList> <QHash> <QFile> <QDir> <QFileInfo>
    <vector> <string> <memory> <span> <mutex> <atomic> <functional>)

# Window classes live in files of their own whose names end in one of these words; they form a
# second library <target>_widgets that links Qt Widgets, so the rest never sees a widget header.
set(KORVI_WIDGET_FILES "_(dialog|window|page|sheet|widgets)\\.(cpp|h)$")

# korvi_library(<target> [SUBDIRS <folders...>] DEPS <libs...> [WIDGET_DEPS <libs...>]): every .cpp of
# the folder, or of the named subfolders instead.
function(korvi_library target)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS;WIDGET_DEPS" ${ARGN})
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
    target_precompile_headers(${target}_widgets PRIVATE ${KORVI_PCH_CORE} <QWidget> <QDialog>)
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
  target_precompile_headers(${target} PRIVATE ${KORVI_PCH_CORE})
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
      target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> ${KORVI_PCH_CORE})
      set_target_properties(${exe} PROPERTIES AUTOMOC ON)
      gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
                           PROPERTIES LABELS ${kind} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${KORVI_TEST_PROPERTIES})
    endif()
  endforeach()
endfunction()
