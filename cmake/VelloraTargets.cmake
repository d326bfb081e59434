# One static library per source folder, named vellora_<name>; includes are
# rooted at src/ ("parameters/callbacks.h").
function(vellora_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(vellora_${name} STATIC ${srcs})
  target_include_directories(vellora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vellora_${name} PUBLIC ${L_DEPS})
  set_property(GLOBAL APPEND PROPERTY VELLORA_LIBRARIES vellora_${name})
endfunction()

# One GoogleTest executable per test folder, every test registered with CTest.
function(vellora_test_folder name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARGN} vellora_test_main)
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 900)
  # A list-valued ENVIRONMENT does not survive the discovery script's argument
  # passing, so it is set on the discovered tests by a script run after it.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_env.cmake)
  file(WRITE ${env_script}
    "if(test_${name}_TESTS)\n  set_tests_properties(\${test_${name}_TESTS} PROPERTIES ENVIRONMENT \"${VELLORA_TEST_ENV}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()

# Google Benchmark executables, one per file in bench/.
function(vellora_benchmark name)
  add_executable(bench_${name} ${ARGN})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark)
endfunction()
