include(${CMAKE_CURRENT_LIST_DIR}/ElvanoInstall.cmake)

# elvano_add_library(NAME SOURCES ... [LIBS ...] [PUBLIC_HEADERS h...])
# A shared library of the family: C exports, hidden everything else, linked
# with the shared type unit; installed with its C header (NAME.h unless
# PUBLIC_HEADERS names others) and its pkg-config file.
function(elvano_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_HEADERS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  add_library(elvano::${name} ALIAS ${name})
  target_link_libraries(${name} PUBLIC svxtypes PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name})
  elvano_install_library(${name} PUBLIC_HEADERS ${A_PUBLIC_HEADERS})
  set_property(GLOBAL APPEND PROPERTY ELVANO_SHARED_LIBRARIES ${name})
  # Only the documented C exports are dynamic symbols (cmake/exports.map);
  # a test compares them with the SVX_API declarations of the header
  # <name>.h beside the sources.
  target_link_options(${name} PRIVATE "LINKER:--version-script=${ELVANO_EXPORTS_MAP}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ELVANO_EXPORTS_MAP})
  if(ELVANO_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.h AND ELVANO_PYTHON3)
    add_test(NAME ${name}_exports
             COMMAND ${ELVANO_PYTHON3} ${CMAKE_SOURCE_DIR}/cmake/check_exports.py $<TARGET_FILE:${name}>
                     ${CMAKE_CURRENT_SOURCE_DIR}/${name}.h)
  endif()
endfunction()
set(ELVANO_EXPORTS_MAP ${CMAKE_CURRENT_LIST_DIR}/exports.map)

# elvano_add_c_caller(LIBRARY SOURCE [ARGS ...])
# A plain C program (C11) that loads LIBRARY by name at run time through
# dlopen, as a C caller of the family would, run as the test LIBRARY_c with
# ARGS.  It sees the library's header, svxabi.h and tests/support.  dlopen
# does not see the program's own run path under the sanitizers, so the test
# names the library folder in the environment.
function(elvano_add_c_caller library source)
  if(NOT ELVANO_TESTS)
    return()
  endif()
  set(exe ${library}_c)
  add_executable(${exe} ${source})
  set_target_properties(${exe} PROPERTIES C_STANDARD 11 C_EXTENSIONS ON BUILD_RPATH "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
  target_link_libraries(${exe} PRIVATE ${CMAKE_DL_LIBS} m)
  add_dependencies(${exe} ${library})
  add_test(NAME ${exe} COMMAND ${exe} ${ARGN})
  set_tests_properties(${exe} PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=$<TARGET_FILE_DIR:${library}>")
  # The library's thread-local status lives in dynamic TLS when it is loaded
  # by dlopen.  The leak checker of GCC 12 misreads glibc 2.36's table of
  # dynamic TLS blocks it records through __tls_get_addr and crashes
  # ("Tracer caught signal 11"), depending on the memory layout of the
  # process; without that interception the blocks are still scanned as heap.
  set_property(TEST ${exe} PROPERTY ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::intercept_tls_get_addr=0")
endfunction()
find_program(ELVANO_PYTHON3 NAMES python3)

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


# elvano_add_benchmark(NAME SOURCES ... [LIBS ...] [GSL])
# A Google Benchmark program (not a test: run it to see its table of ours
# beside the peer).  GSL links the GNU Scientific Library, the peer of the
# numerical kernels.  Without Google Benchmark (or GSL where asked for) the
# program is left out with a note.
function(elvano_add_benchmark name)
  cmake_parse_arguments(A "GSL" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark QUIET)
  set(missing "")
  if(NOT benchmark_FOUND)
    list(APPEND missing "Google Benchmark")
  endif()
  if(A_GSL)
    find_package(GSL QUIET)
    if(NOT GSL_FOUND)
      list(APPEND missing "GSL")
    endif()
  endif()
  if(missing)
    list(JOIN missing " and " what)
    message(STATUS "${name} not built: ${what} missing")
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  if(A_GSL)
    target_link_libraries(${name} PRIVATE GSL::gsl)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()
