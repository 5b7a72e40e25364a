# Each folder's sources are picked up by pattern, so adding a file needs no
# edit here; CONFIGURE_DEPENDS re-globs on every build.
function(vistrello_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A static library of the folder's sources, or an interface library while the
# folder has none yet, so dependents link it either way.
function(vistrello_library name dir)
  vistrello_sources(sources ${dir})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
