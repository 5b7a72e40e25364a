# Each folder's sources are picked up by pattern, subfolders included, so a
# new file or folder is never left out of its target; CONFIGURE_DEPENDS
# re-globs on every build.
function(vistrello_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A static library of the folder's sources.
function(vistrello_library name dir)
  vistrello_sources(sources ${dir})
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
