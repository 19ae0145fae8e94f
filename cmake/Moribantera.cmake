# mb_add_library(NAME <lib> [SOURCES_DIR <dir>] [SUBDIRS <sub>...] [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# A subsystem library built from every .cpp/.h of its folder (not recursing), plus those of the
# named subfolders (a library whose parts are grouped in folders: src/document/sheet …).
# Globbed sources do not re-run moc when a header is added: Ninja's autogen step depends only
# on the files it read the last time. When the list of a target's sources changes, the step's
# stamp is removed so that the next build runs it again.
function(mb_autogen_follow_sources target)
  get_target_property(srcs ${target} SOURCES)
  string(REPLACE ";" "\n" content "${srcs}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${content}\n")
    file(WRITE ${list_file} "${content}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# Precompiled Qt headers (MB_PRECOMPILE_QT): the Qt headers nearly every unit of a model
# library includes, and the widget headers for the libraries that link Qt Widgets.
function(mb_precompile_qt target)
  if(NOT MB_PRECOMPILE_QT)
    return()
  endif()
  set(headers <QByteArray> <QList> <QString> <QStringList> <QVariant> <QPoint> <QRect> <QSize>
              <QColor> <QImage> <QPainter> <memory> <vector> <functional>)
  get_target_property(links ${target} LINK_LIBRARIES)
  if("Qt6::Widgets" IN_LIST links)
    list(APPEND headers <QWidget> <QDialog> <QLabel> <QPushButton> <QBoxLayout> <QGridLayout>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(mb_add_library)
  cmake_parse_arguments(A "" "NAME;SOURCES_DIR" "SUBDIRS;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT A_SOURCES_DIR)
    set(A_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(globs ${A_SOURCES_DIR}/*.cpp ${A_SOURCES_DIR}/*.h)
  foreach(sub IN LISTS A_SUBDIRS)
    list(APPEND globs ${A_SOURCES_DIR}/${sub}/*.cpp ${A_SOURCES_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC_LINKS} PRIVATE ${A_PRIVATE_LINKS})
  set_target_properties(${A_NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  mb_autogen_follow_sources(${A_NAME})
  mb_precompile_qt(${A_NAME})
endfunction()

# mb_add_test(NAME <exe> [SOURCES_DIR <dir>] LINKS ...)
# One GoogleTest executable per library; the common main sets up Qt offscreen.
function(mb_add_test)
  cmake_parse_arguments(A "SERIAL" "NAME;SOURCES_DIR" "LINKS" ${ARGN})
  if(NOT A_SOURCES_DIR)
    set(A_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${A_SOURCES_DIR}/*.cpp ${A_SOURCES_DIR}/*.h)
  add_executable(${A_NAME} ${srcs})
  target_link_libraries(${A_NAME} PRIVATE ${A_LINKS} mb_testmain)
  mb_autogen_follow_sources(${A_NAME})
  mb_precompile_qt(${A_NAME})
  target_compile_definitions(${A_NAME} PRIVATE
    MB_TEST_SOURCE_DIR="${A_SOURCES_DIR}")
  # A test that hangs fails after five minutes instead of holding the run. SERIAL: tests that
  # drive a real X server with typed keys run alone (other tests' load makes keys go missing).
  set(extra)
  if(A_SERIAL)
    set(extra RUN_SERIAL TRUE LABELS xvfb)
  endif()
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${extra})
endfunction()
