# Links the given libraries, leaving out our own that have no sources yet.
function(vellora_link target scope)
  foreach(dep ${ARGN})
    if(dep MATCHES "^vellora_" AND NOT TARGET ${dep})
      continue()
    endif()
    target_link_libraries(${target} ${scope} ${dep})
  endforeach()
endfunction()

# One static library per source folder, named vellora_<name>; includes are
# rooted at src/ ("parameters/callbacks.h"). Folders list their libraries
# lowest first, so every dependency is known when a library is made.
function(vellora_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB cpps CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT cpps)
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(vellora_${name} STATIC ${cpps} ${headers})
  target_include_directories(vellora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  vellora_link(vellora_${name} PUBLIC ${L_DEPS})
  set_property(GLOBAL APPEND PROPERTY VELLORA_LIBRARIES vellora_${name})
endfunction()

# One GoogleTest executable per test folder, every test registered with CTest.
function(vellora_test_folder name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${srcs} ${headers})
  vellora_link(test_${name} PRIVATE ${ARGN})
  target_link_libraries(test_${name} PRIVATE vellora_test_main)
  if(VELLORA_TSAN)
    # Our code's QMutex calls, made visible to the sanitizer.
    target_sources(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/tsan_qt_mutex.cpp)
    target_link_libraries(test_${name} PRIVATE ${CMAKE_DL_LIBS})
  endif()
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
