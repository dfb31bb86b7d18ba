# svxhmm_build(NAME SECOND_BUILD)
# One build of the desmearing library from the sources in libs/svxhmm/:
#   NAME_objects  the compiled sources (an object library the tests link);
#   NAME          the shared library.
# SECOND_BUILD is 0 for SVXHMM and 1 for SVXHMM1.
set(SVXHMM_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
function(svxhmm_build name second)
  string(TOUPPER ${name} upper)
  add_library(${name}_objects OBJECT ${SVXHMM_SOURCE_DIR}/desmear.cpp ${SVXHMM_SOURCE_DIR}/export.cpp)
  target_compile_definitions(${name}_objects PUBLIC SVXHMM_SECOND_BUILD=${second} SVXHMM_LIBRARY=${upper})
  target_link_libraries(${name}_objects PUBLIC svxtypes svxstat1 elvano_files_core)
  elvano_add_library(${name} SOURCES $<TARGET_OBJECTS:${name}_objects> LIBS svxstat1 elvano_files_core)
  # Plain numerical code: nothing for the Qt meta-object compiler.
  set_target_properties(${name}_objects ${name} PROPERTIES AUTOMOC OFF)
endfunction()
