# Install layout of ELVANO (GNU directories under CMAKE_INSTALL_PREFIX):
#   bin/                      elvano, elvano-eval, elvano-simulate
#   LIBDIR/                   lib<name>.so.MAJOR.MINOR with SONAME lib<name>.so.MAJOR,
#                             the link lib<name>.so, libsvxtypes.a (the shared type unit for C++ callers)
#   LIBDIR/pkgconfig/         elvano-<name>.pc, elvano-svxtypes.pc
#   LIBDIR/cmake/Elvano/      ElvanoConfig.cmake: find_package(Elvano) gives Elvano::<name>
#   include/elvano/<name>/    the C header of each library; include/elvano/types/ the shared types
#   share/...                 desktop file, MIME types, icons, man pages, handbook (see dist/)
include(GNUInstallDirs)
# Documentation goes to share/doc/elvano (the Debian package's name) unless
# CMAKE_INSTALL_DOCDIR is set.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/elvano)
  set(CMAKE_INSTALL_FULL_DOCDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR})
endif()

set(ELVANO_INSTALL_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ELVANO_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/elvano)
set(ELVANO_INSTALL_CONFIGDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Elvano)

# The release, from project(VERSION), for every program that reports it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/elvano_version.h.in ${CMAKE_BINARY_DIR}/generated/elvano_version.h @ONLY)
add_library(elvano_version INTERFACE)
target_include_directories(elvano_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# Installed programs and libraries find the installed libraries through a run
# path relative to their own place, so the tree works at any prefix and
# after unpacking anywhere, without LD_LIBRARY_PATH.
file(RELATIVE_PATH _elvano_bin_to_lib /_p/${CMAKE_INSTALL_BINDIR} /_p/${CMAKE_INSTALL_LIBDIR})
set(ELVANO_PROGRAM_INSTALL_RPATH "$ORIGIN/${_elvano_bin_to_lib}")

# Relative paths from the pkg-config and CMake config folders back to the
# prefix: both files locate the tree from where they lie.
file(RELATIVE_PATH ELVANO_PKGCONFIG_TO_PREFIX /_p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /_p)
file(RELATIVE_PATH ELVANO_CONFIG_TO_PREFIX /_p/${ELVANO_INSTALL_CONFIGDIR} /_p)

# Headers of the shared type unit that the library headers include.
set(ELVANO_TYPE_HEADERS svxabi.h svxtypes.h svxreal.h svxrealc.h)

# elvano_install_library(NAME [PUBLIC_HEADERS h...])
# Versions, installs and describes one shared library of the family: the
# library with its SONAME, its headers under include/elvano/NAME/ (by default
# NAME.h of its folder) and elvano-NAME.pc; the CMake package lists it.
function(elvano_install_library name)
  cmake_parse_arguments(A "" "" "PUBLIC_HEADERS" ${ARGN})
  set(headers ${A_PUBLIC_HEADERS})
  if(NOT headers)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.h)
      message(FATAL_ERROR "library ${name}: no ${name}.h in ${CMAKE_CURRENT_SOURCE_DIR}; "
                          "name its C headers with PUBLIC_HEADERS")
    endif()
    set(headers ${name}.h)
  endif()
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${headers} DESTINATION ${ELVANO_INSTALL_INCLUDEDIR}/${name})
  string(TOUPPER ${name} ELVANO_PC_UPPER)
  set(ELVANO_PC_NAME ${name})
  configure_file(${ELVANO_INSTALL_CMAKE_DIR}/elvano-library.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/elvano-${name}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/elvano-${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  set_property(GLOBAL APPEND PROPERTY ELVANO_INSTALLED_LIBRARIES ${name})
endfunction()
