# tessora_library(<name> DIR <folders...> [DEPS <targets...>])
# A static library from every .cpp, .h and .qrc file in the folders.
function(tessora_library name)
  cmake_parse_arguments(ARG "" "" "DIR;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIR)
    file(GLOB dir_sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND sources ${dir_sources})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tessora_tests(<name> DIR <folder> [DEPS <targets...>])
# One GoogleTest executable from every .cpp in the folder. Each test runs once in the C locale (each in a
# process of its own with TESSORA_TEST_PER_CASE, else the whole executable at once) and the whole
# executable once more under a German locale.
function(tessora_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h" "${ARG_DIR}/*.qrc")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tessora_test_main ${ARG_DEPS})
  set(env "QT_QPA_PLATFORM=offscreen" ${TESSORA_SANITIZER_ENV})
  if(TESSORA_TEST_PER_CASE)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${env};LC_ALL=C.UTF-8")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};LC_ALL=C.UTF-8")
  endif()
  add_test(NAME ${name}.de_DE COMMAND ${name})
  set_tests_properties(${name}.de_DE PROPERTIES ENVIRONMENT "${env};LC_ALL=de_DE.UTF-8")
endfunction()

# tessora_header_check(<name> DIR <folder> DEPS <targets...>)
# One source per header of the folder tree that includes just that header, so that a header that does not
# compile on its own breaks the build.
function(tessora_header_check name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${ARG_DIR}" "${ARG_DIR}/*.h")
  set(sources)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${header}" stem)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}/${stem}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND sources "${source}")
  endforeach()
  add_library(${name} OBJECT ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  # Only whether each header compiles matters: no debug information, no sanitizers.
  target_compile_options(${name} PRIVATE -g0 -fno-sanitize=all)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
