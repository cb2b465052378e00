# Precompiled headers: three donor targets each compile one header of cmake/pch/ once and the other targets
# reuse the one their links allow: Core, Gui (Qt Widgets), Test (GoogleTest and Qt Widgets). Qt makes every
# target position-independent, so one donor serves libraries and executables alike.
function(tessora_pch_donor kind)
  set(source "${Tessora_BINARY_DIR}/pch/${kind}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "")
  add_library(tessora_pch_${kind} STATIC "${source}")
  target_link_libraries(tessora_pch_${kind} PRIVATE ${ARGN})
  set_target_properties(tessora_pch_${kind} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF)
  target_precompile_headers(tessora_pch_${kind} PRIVATE "${Tessora_SOURCE_DIR}/cmake/pch/${kind}.h")
endfunction()

# tessora_use_pch(<target> <kind>): the target compiles with the donor's precompiled header.
function(tessora_use_pch target kind)
  if(TESSORA_PCH)
    target_precompile_headers(${target} REUSE_FROM tessora_pch_${kind})
  endif()
endfunction()

# tessora_test_code(<target>): a test executable, compiled with TESSORA_TEST_CODE_FLAGS after the build's
# own flags (CI: -O0, as the test code's speed does not matter) and the Test precompiled header, which is
# compiled with them too. The libraries under test keep the build's flags.
function(tessora_test_code target)
  target_compile_options(${target} PRIVATE ${TESSORA_TEST_CODE_FLAGS})
  tessora_use_pch(${target} Test)
endfunction()

# A library is a Gui one when it links Qt Widgets or a Gui library: its own users are then too.
function(tessora_library_pch target)
  get_property(gui_targets GLOBAL PROPERTY TESSORA_GUI_TARGETS)
  set(kind Core)
  foreach(dep IN LISTS ARGN)
    if(dep STREQUAL "Qt6::Widgets" OR dep IN_LIST gui_targets)
      set(kind Gui)
    endif()
  endforeach()
  if(kind STREQUAL "Gui")
    set_property(GLOBAL APPEND PROPERTY TESSORA_GUI_TARGETS ${target})
  endif()
  tessora_use_pch(${target} ${kind})
endfunction()

# tessora_library(<name> DIR <folders...> [DEPS <targets...>])
# A library from every .cpp, .h and .qrc file in the folders: static, or shared with
# TESSORA_SHARED_LIBRARIES.
function(tessora_library name)
  cmake_parse_arguments(ARG "" "" "DIR;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIR)
    file(GLOB dir_sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND sources ${dir_sources})
  endforeach()
  set(type STATIC)
  if(TESSORA_SHARED_LIBRARIES)
    set(type SHARED)
  endif()
  add_library(${name} ${type} ${sources})
  target_include_directories(${name} PUBLIC "${Tessora_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  tessora_library_pch(${name} ${ARG_DEPS})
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
  tessora_test_code(${name})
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
  # Each header on its own: no batches, no precompiled header. Only whether it compiles matters: the
  # compiler stops after the syntax check (an empty object stands for the result), no sanitizers.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF
    CXX_COMPILER_LAUNCHER "sh;${Tessora_SOURCE_DIR}/cmake/SyntaxOnly.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
  target_compile_options(${name} PRIVATE -g0 -fno-sanitize=all)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
