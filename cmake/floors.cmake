# A floor is a folder of src/ built as one target. It may include only the floors that it USES,
# directly or through them; scripts/check-floors holds the sources to that.

# The C++ sources below `folder`.
function(crv_sources result folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# A static library of the sources below `folder`, or a mere list of dependencies if it has none.
function(crv_folder_library target folder)
  crv_sources(sources ${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# crv_floor(text/engine USES base) makes the target crv_text_engine.
function(crv_floor folder)
  cmake_parse_arguments(floor SHARED "" USES ${ARGN})
  string(REPLACE / _ name ${folder})
  string(REPLACE / _ below "${floor_USES}")
  list(TRANSFORM below PREPEND crv_)
  if(floor_SHARED)
    crv_sources(sources ${folder})
    add_library(crv_${name} SHARED ${sources})
    # An installed copy offers the public headers alone, not the source tree.
    target_link_libraries(crv_${name} PUBLIC $<BUILD_INTERFACE:crv_headers> ${below})
    target_include_directories(crv_${name} INTERFACE $<INSTALL_INTERFACE:include>)
  else()
    crv_folder_library(crv_${name} ${folder} crv_headers ${below})
  endif()
  set_property(GLOBAL APPEND PROPERTY CRV_FLOORS ${folder})
  set_property(GLOBAL PROPERTY CRV_BELOW_${name} ${below})
endfunction()
