# varnelo_library(<name> DEPS <targets...>): a static library of every .cpp in the
# calling folder, with the project root on the include path.
function(varnelo_library name)
  cmake_parse_arguments(ARG "EXACT_FP" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(varnelo_${name} STATIC ${sources} ${headers})
    target_include_directories(varnelo_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(varnelo_${name} PUBLIC varnelo::flags ${ARG_DEPS})
  else()
    add_library(varnelo_${name} INTERFACE)
    target_include_directories(varnelo_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(varnelo_${name} INTERFACE varnelo::flags ${ARG_DEPS})
  endif()
  if(ARG_EXACT_FP AND sources)
    target_link_libraries(varnelo_${name} PRIVATE varnelo::exact_fp)
  endif()
  add_library(varnelo::${name} ALIAS varnelo_${name})
endfunction()

# varnelo_test(<name> SOURCES <files...> DEPS <targets...>): a GoogleTest executable
# registered with CTest test by test.
function(varnelo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main varnelo::flags)
  target_compile_definitions(${name} PRIVATE
    VARNELO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VARNELO_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus/dxf")
  if(ARG_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
