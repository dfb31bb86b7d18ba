include(${CMAKE_CURRENT_LIST_DIR}/ElvanoInstall.cmake)

# elvano_add_library(NAME SOURCES ... [LIBS ...] [PUBLIC_HEADERS h...])
# A shared library of the family: C exports, hidden everything else, linked
# with the shared type unit; installed with its C header (NAME.h unless
# PUBLIC_HEADERS names others) and its pkg-config file.
function(elvano_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_HEADERS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  add_library(elvano::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC svxtypes PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name})
  elvano_install_library(${name} PUBLIC_HEADERS ${A_PUBLIC_HEADERS})
endfunction()

# elvano_add_test(NAME SOURCES ... [LIBS ...] [GUI])
# One GoogleTest executable.  GUI tests get a main that creates a
# QApplication on the offscreen platform; the others use gtest_main.
function(elvano_add_test name)
  if(NOT ELVANO_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} elvano_testsupport GTest::gtest)
  if(A_GUI)
    target_link_libraries(${name} PRIVATE elvano_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TEST_PREFIX "${name}.")
endfunction()

