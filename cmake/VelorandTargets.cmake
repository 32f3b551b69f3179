# The layers of src/ in order: a folder includes only itself and the folders
# before it, and the shared pieces of src/common above platform.
set(VELORAND_LAYERS platform library player mainwindow cdcopy)

# velorand_layer_uses(FOLDER OUT): the folders of src/ that code in FOLDER may include.
function(velorand_layer_uses folder out)
  if(folder STREQUAL "mainwindow/bitmaplist")
    # Shared with VelRemote, so it stands on its own.
    set(uses mainwindow/bitmaplist)
  elseif(folder STREQUAL "remote")
    set(uses platform common mainwindow/bitmaplist remote)
  elseif(folder STREQUAL "wrapper" OR folder STREQUAL "common" OR folder STREQUAL "platform")
    set(uses ${folder})
  else()
    list(FIND VELORAND_LAYERS ${folder} at)
    if(at LESS 0)
      message(FATAL_ERROR "src/${folder} has no place in the layer order")
    endif()
    math(EXPR count "${at} + 1")
    list(SUBLIST VELORAND_LAYERS 0 ${count} uses)
    list(APPEND uses common)
  endif()
  set(${out} ${uses} PARENT_SCOPE)
endfunction()

# velorand_layer_includes(TARGET FOLDER): TARGET's include path is a folder of
# links to the folders of src/ that FOLDER may include, and nothing else, so a
# wrong include does not compile.
function(velorand_layer_includes target folder)
  velorand_layer_uses(${folder} uses)
  set(root ${CMAKE_BINARY_DIR}/layer-include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(used ${uses})
    get_filename_component(parent ${root}/${used} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${used} ${root}/${used} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# The layer folder of the current source folder of src/.
function(velorand_current_layer out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel MATCHES "^mainwindow/bitmaplist")
    set(${out} mainwindow/bitmaplist PARENT_SCOPE)
  else()
    string(REGEX REPLACE "/.*" "" top "${rel}")
    set(${out} ${top} PARENT_SCOPE)
  endif()
endfunction()

# velorand_add_library(NAME DIR [EXCLUDE subdir...] [LINKS targets...])
# One static library per source folder, its sources globbed so that adding a
# file needs no edit here. A folder without sources yet gives an INTERFACE
# target, so dependants still link. Its include path holds only the folders its
# layer may include; nothing of it passes to the targets that link it.
function(velorand_add_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    velorand_current_layer(layer)
    velorand_layer_includes(${name} ${layer})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# velorand_add_tests(NAME DIR LINKS targets...)
# One test program per tests/ folder; every *Test.cpp in it is part of it.
function(velorand_add_tests name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} velorand_testsupport GTest::gmock GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    VELORAND_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VELORAND_DATA="${PROJECT_SOURCE_DIR}/data")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
