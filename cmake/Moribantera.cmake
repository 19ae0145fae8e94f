# mb_add_library(NAME <lib> [SOURCES_DIR <dir>] [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# A subsystem library built from every .cpp/.h of its folder (not recursing).
function(mb_add_library)
  cmake_parse_arguments(A "" "NAME;SOURCES_DIR" "PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT A_SOURCES_DIR)
    set(A_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${A_SOURCES_DIR}/*.cpp ${A_SOURCES_DIR}/*.h)
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC_LINKS} PRIVATE ${A_PRIVATE_LINKS})
  set_target_properties(${A_NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# mb_add_test(NAME <exe> [SOURCES_DIR <dir>] LINKS ...)
# One GoogleTest executable per library; the common main sets up Qt offscreen.
function(mb_add_test)
  cmake_parse_arguments(A "" "NAME;SOURCES_DIR" "LINKS" ${ARGN})
  if(NOT A_SOURCES_DIR)
    set(A_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${A_SOURCES_DIR}/*.cpp ${A_SOURCES_DIR}/*.h)
  add_executable(${A_NAME} ${srcs})
  target_link_libraries(${A_NAME} PRIVATE ${A_LINKS} mb_testmain)
  target_compile_definitions(${A_NAME} PRIVATE
    MB_TEST_SOURCE_DIR="${A_SOURCES_DIR}")
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
