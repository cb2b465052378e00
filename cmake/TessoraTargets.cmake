# tessora_library(<name> DIR <folder> [DEPS <targets...>])
# A static library from every .cpp, .h and .qrc file in the folder.
function(tessora_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h" "${ARG_DIR}/*.qrc")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tessora_tests(<name> DIR <folder> [DEPS <targets...>])
# One GoogleTest executable from every .cpp in the folder. Each test runs once in the C locale
# and the whole executable once more under a German locale.
function(tessora_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h" "${ARG_DIR}/*.qrc")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tessora_test_main ${ARG_DEPS})
  set(env "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env};LC_ALL=C.UTF-8")
  add_test(NAME ${name}.de_DE COMMAND ${name})
  set_tests_properties(${name}.de_DE PROPERTIES ENVIRONMENT "${env};LC_ALL=de_DE.UTF-8")
endfunction()
