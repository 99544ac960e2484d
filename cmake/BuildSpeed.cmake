# Build speed for a 2-core machine: unity batches (each target's sources compiled eight to a unit, so
# Qt's headers are parsed once per batch instead of once per file), debug information split out of
# the objects, and mold as the linker when it is installed. Precompiled headers gain nothing on top of
# unity batches and are off unless asked for. A unity batch shares one anonymous namespace, so two
# sources of a target must not define the same file-local name.
option(KORVO_FAST_BUILD "Precompiled headers shared between libraries" OFF)
option(KORVO_UNITY_BUILD "Compile each target's sources in batches" ON)

if(CMAKE_BUILD_TYPE MATCHES "Deb")
  add_compile_options(-gsplit-dwarf)
endif()

find_program(KORVO_MOLD mold)
if(KORVO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

if(KORVO_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# korvo_pch_<kind> (core, gui, test) each compile one precompiled header; korvo_use_pch(target kind)
# lets a target reuse it. The donors link what their header needs so that their flags match the users'.
# ccache caches compilations that use a precompiled header only when GCC marks where it was included.
if(KORVO_FAST_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fpch-preprocess)
endif()

function(korvo_pch_donor kind)
  add_library(korvo_pch_${kind} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/donor.cpp)
  target_link_libraries(korvo_pch_${kind} PUBLIC ${ARGN})
  set_target_properties(korvo_pch_${kind} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
  if(KORVO_FAST_BUILD)
    target_precompile_headers(korvo_pch_${kind} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${kind}.h)
  endif()
endfunction()

function(korvo_use_pch target kind)
  if(KORVO_FAST_BUILD)
    target_precompile_headers(${target} REUSE_FROM korvo_pch_${kind})
  endif()
endfunction()
