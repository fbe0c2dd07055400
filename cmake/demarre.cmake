# How the project's targets are declared: each exports only its own folder,
# and the ones that compute carry the numerics contract.

# demarre_include_root(TARGET FOLDER): TARGET, and whoever links it, may write
# #include "FOLDER/name.h" and find nothing else of the source tree that way,
# so an include against the layering table (README, Layout) fails to compile.
# The root is a directory of the build tree holding one link, to FOLDER.
function(demarre_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE" OR type STREQUAL "MODULE_LIBRARY")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The numerics contract: no re-association, no fused multiply-add, so the
# answers are the same bits whatever the optimiser does. Public, because the
# inline arithmetic of these targets' headers is compiled in their users.
add_library(demarre_numerics INTERFACE)
target_compile_options(demarre_numerics INTERFACE -ffp-contract=off -fno-fast-math)
add_library(demarre::numerics ALIAS demarre_numerics)
