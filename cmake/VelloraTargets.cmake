# Links the given libraries, leaving out our own that have no sources yet.
function(vellora_link target scope)
  foreach(dep ${ARGN})
    if(dep MATCHES "^vellora_" AND NOT TARGET ${dep})
      continue()
    endif()
    target_link_libraries(${target} ${scope} ${dep})
  endforeach()
endfunction()

# Everything target links, directly or through our libraries: each library
# visited once (a walk that went down every path again took minutes of the
# configure step, as most libraries reach the lower ones by many paths).
function(vellora_link_closure target out)
  set(seen)
  set(items)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(deps ${current} ${property})
      if(NOT deps)
        continue()
      endif()
      foreach(dep ${deps})
        list(APPEND items ${dep})
        if(dep MATCHES "^vellora_" AND TARGET ${dep} AND NOT dep IN_LIST seen)
          list(APPEND seen ${dep})
          list(APPEND todo ${dep})
        endif()
      endforeach()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES items)
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# The faster build of the checking builds (see VELLORA_PCH and VELLORA_UNITY):
# the standard, Qt and test headers precompiled once for the targets that
# take the same, and a target's files compiled in batches. The files of a
# wider instruction set stay out of both: they must compile alone with their
# own -m flags (see isa_namespace.h). A file listed in the folder's
# VELLORA_UNITY_ALONE (names its anonymous namespace shares with another file)
# is kept out of the batches: compiled alone, or with the files of its group
# in VELLORA_UNITY_GROUPS (each group a string of file names that
# scripts/unity_names.sh finds sharing no file-level name; the test
# unity_groups_share_no_file_level_name checks every group again).
function(vellora_fast_build target)
  get_target_property(srcs ${target} SOURCES)
  foreach(src ${srcs})
    if(src MATCHES "_(avx2|avx512)\\.cpp$")
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  foreach(src ${VELLORA_UNITY_ALONE})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  if(VELLORA_UNITY AND VELLORA_UNITY_GROUPS)
    # Explicit groups: the other files in batches of VELLORA_UNITY_BATCH in
    # the order of the target's sources, numbered, as the batched mode makes
    # them (the same files, names and contents, so ccache knows them), and
    # each listed group as one more.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set(count 0)
    set(batch 0)
    foreach(src ${srcs})
      get_filename_component(src ${src} ABSOLUTE)
      get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT src MATCHES "[.]cpp$" OR skip)
        continue()
      endif()
      set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${batch})
      math(EXPR count "${count} + 1")
      if(count EQUAL VELLORA_UNITY_BATCH)
        set(count 0)
        math(EXPR batch "${batch} + 1")
      endif()
    endforeach()
    set(index 0)
    foreach(group ${VELLORA_UNITY_GROUPS})
      separate_arguments(files UNIX_COMMAND "${group}")
      set(paths)
      foreach(file ${files})
        if(NOT file IN_LIST VELLORA_UNITY_ALONE)
          message(FATAL_ERROR "VELLORA_UNITY_GROUPS: ${file} is not in VELLORA_UNITY_ALONE")
        endif()
        list(APPEND paths ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      endforeach()
      set_source_files_properties(${paths} PROPERTIES SKIP_UNITY_BUILD_INCLUSION OFF UNITY_GROUP group${index})
      string(REPLACE ";" "," paths "${paths}")
      set_property(GLOBAL APPEND PROPERTY VELLORA_UNITY_GROUP_LISTS "${paths}")
      math(EXPR index "${index} + 1")
    endforeach()
  elseif(VELLORA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELLORA_UNITY_BATCH})
  endif()
  if(VELLORA_PCH)
    set(headers <algorithm> <atomic> <cmath> <cstdint> <cstring> <functional> <limits> <memory> <random>
      <stdexcept> <string> <vector>)
    vellora_link_closure(${target} linked)
    foreach(lib core:Qt5::Core gui:Qt5::Gui widgets:Qt5::Widgets gtest:GTest::gtest)
      string(REGEX MATCH "^([a-z]+):(.*)$" ok ${lib})
      if(CMAKE_MATCH_2 IN_LIST linked)
        set(${CMAKE_MATCH_1} ON)
      else()
        set(${CMAKE_MATCH_1} OFF)
      endif()
    endforeach()
    if(core OR gui OR widgets)
      list(APPEND headers <QObject> <QString> <QThread> <QMutex> <QMutexLocker> <QTimer> <QFile> <QDir>
        <QFileInfo> <QCoreApplication> <QPointer>)
    endif()
    if(gui OR widgets)
      list(APPEND headers <QImage> <QColor> <QPainter>)
    endif()
    if(widgets)
      list(APPEND headers <QWidget> <QApplication> <QAction>)
    endif()
    if(gtest)
      list(APPEND headers <gtest/gtest.h>)
    endif()
    # One precompiled header per set of headers and options, made by the
    # first target that needs it and read by the others: each one takes
    # seconds to make and over 100 MB. The options count with those the
    # linked libraries pass on (OpenMP's -fopenmp, the pixel code's
    # -ffp-contract=off): clang refuses a header made under other language
    # options or another optimisation level, though not one made under other
    # definitions. A header gcc finds unfit for a target is warned about
    # (-Winvalid-pch) and read as plain text instead.
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options)
    endif()
    foreach(dep ${linked})
      if(TARGET ${dep})
        get_target_property(dep_options ${dep} INTERFACE_COMPILE_OPTIONS)
        if(dep_options)
          list(APPEND options ${dep_options})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES options)
    list(SORT options)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Winvalid-pch)
    endif()
    string(MD5 kind "${headers};${options}")
    get_property(donor GLOBAL PROPERTY VELLORA_PCH_${kind})
    if(NOT donor)
      set_property(GLOBAL PROPERTY VELLORA_PCH_${kind} ${target})
    endif()
    if(donor)
      target_precompile_headers(${target} REUSE_FROM ${donor})
    else()
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endif()
endfunction()

# One static library per source folder, named vellora_<name>; includes are
# rooted at src/ ("parameters/callbacks.h"). Folders list their libraries
# lowest first, so every dependency is known when a library is made.
# NUMERIC: the library's loops run the tests' long simulations and pixel
# sweeps; the sanitizer build compiles it with -O2 (the sanitizers stay on).
function(vellora_library name)
  cmake_parse_arguments(L "NUMERIC" "" "DEPS" ${ARGN})
  file(GLOB cpps CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT cpps)
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(vellora_${name} STATIC ${cpps} ${headers})
  target_include_directories(vellora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  vellora_link(vellora_${name} PUBLIC ${L_DEPS})
  if(L_NUMERIC AND VELLORA_SANITIZE)
    target_compile_options(vellora_${name} PRIVATE -O2)
  endif()
  vellora_fast_build(vellora_${name})
  set_property(GLOBAL APPEND PROPERTY VELLORA_LIBRARIES vellora_${name})
endfunction()

# In a ThreadSanitizer build: the hand-offs inside Qt (locks, waits, posted
# events, its thread pool) and gcc's OpenMP runtime, made visible to the
# sanitizer in the executable. Clang's OpenMP runtime tells them through its
# tool interface to the tool it ships for this (VELLORA_TSAN_OPENMP_TOOL, set
# in the tests' environment by vellora_tsan_shards).
function(vellora_tsan_hand_offs target)
  if(VELLORA_TSAN)
    set(tsan_sync ${PROJECT_SOURCE_DIR}/tests/tsan_qt_sync.cpp)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      list(APPEND tsan_sync ${PROJECT_SOURCE_DIR}/tests/tsan_openmp_tool.cpp)
      target_link_libraries(${target} PRIVATE OpenMP::OpenMP_CXX)
    else()
      list(APPEND tsan_sync ${PROJECT_SOURCE_DIR}/tests/tsan_openmp_sync.cpp)
    endif()
    target_sources(${target} PRIVATE ${tsan_sync})
    set_source_files_properties(${tsan_sync} PROPERTIES
      SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  endif()
endfunction()

# In a ThreadSanitizer build a test program runs as VELLORA_TSAN_SHARDS CTest
# tests, each a process running its share of the program's tests (gtest's
# sharding), rather than one process per test: starting a process and the
# sanitizer there, then its exit, take about a second, more than most tests.
# Each share writes the tests it ran to tsan-results/<program>.<share>.xml;
# scripts/tsan_test.sh checks that together they ran every test listed.
# A folder whose shares take longest sets VELLORA_TSAN_COST (about their
# seconds each) before vellora_test_folder: CTest starts the costliest first,
# so that on few cores the run does not end on one long share.
set(VELLORA_TSAN_SHARDS 3 CACHE STRING "Processes each test program runs in under ThreadSanitizer")
function(vellora_tsan_shards target processors)
  set(cost 0)
  if(VELLORA_TSAN_COST)
    set(cost ${VELLORA_TSAN_COST})
  endif()
  math(EXPR last "${VELLORA_TSAN_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(test ${target}.share${index})
    add_test(NAME ${test} COMMAND ${target}
      --gtest_output=xml:${CMAKE_BINARY_DIR}/tsan-results/${target}.${index}.xml)
    set(env ${VELLORA_TEST_ENV} GTEST_TOTAL_SHARDS=${VELLORA_TSAN_SHARDS} GTEST_SHARD_INDEX=${index})
    if(VELLORA_TSAN_OPENMP_TOOL)
      list(APPEND env OMP_TOOL_LIBRARIES=${VELLORA_TSAN_OPENMP_TOOL})
    endif()
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "${env}"
      LABELS ${target} PROCESSORS ${processors} COST ${cost} TIMEOUT 900)
  endforeach()
endfunction()

# Before vellora_fast_build: the precompiled header is made with the same
# optimisation level as the files that read it.
function(vellora_test_code_options target)
  cmake_parse_arguments(O "OPTIMISED" "" "" ${ARGN})
  if(VELLORA_TESTS_UNOPTIMISED AND NOT O_OPTIMISED)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# One GoogleTest executable per test folder, every test registered with CTest.
# OPTIMISED: the folder's own code is compiled as the code under test is,
# for tests whose reference loops of their own run over whole sheets.
# Each test declares to CTest the
# processors it keeps busy: PROCESSORS n for the folder's tests (1 if not
# given), and before the call VELLORA_TEST_PROCESSORS, a list of
# "REGEX=n" for the tests that run wider teams of their own most of the time
# (the regex matches the whole test name).
function(vellora_test_folder name)
  cmake_parse_arguments(T "OPTIMISED" "PROCESSORS" "SUBFOLDERS" ${ARGN})
  if(NOT T_PROCESSORS)
    set(T_PROCESSORS 1)
  endif()
  # SUBFOLDERS: folders below whose files belong to the same program.
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(folder ${T_SUBFOLDERS})
    file(GLOB folder_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB folder_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND srcs ${folder_srcs})
    list(APPEND headers ${folder_headers})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs} ${headers})
  vellora_link(test_${name} PRIVATE ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(test_${name} PRIVATE vellora_test_main)
  if(T_OPTIMISED)
    vellora_test_code_options(test_${name} OPTIMISED)
  else()
    vellora_test_code_options(test_${name})
  endif()
  vellora_tsan_hand_offs(test_${name})
  vellora_fast_build(test_${name})
  if(VELLORA_TSAN)
    vellora_tsan_shards(test_${name} ${T_PROCESSORS})
    return()
  endif()
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 900 LABELS test_${name})
  # A list-valued ENVIRONMENT does not survive the discovery script's argument
  # passing, so it is set on the discovered tests by a script run after it.
  set(tests "\${test_${name}_TESTS}")
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_env.cmake)
  set(script "if(test_${name}_TESTS)\n")
  string(APPEND script "  set_tests_properties(${tests} PROPERTIES\n"
    "    ENVIRONMENT \"${VELLORA_TEST_ENV}\" PROCESSORS ${T_PROCESSORS})\n")
  if(VELLORA_TEST_PROCESSORS)
    string(APPEND script "  foreach(t IN LISTS test_${name}_TESTS)\n")
    foreach(entry ${VELLORA_TEST_PROCESSORS})
      string(REGEX MATCH "^(.*)=([0-9]+)$" ok "${entry}")
      if(NOT ok)
        message(FATAL_ERROR "VELLORA_TEST_PROCESSORS: \"${entry}\" is not REGEX=n")
      endif()
      string(APPEND script "    if(t MATCHES \"^(${CMAKE_MATCH_1})$\")\n"
        "      set_tests_properties(\${t} PROPERTIES PROCESSORS ${CMAKE_MATCH_2})\n    endif()\n")
    endforeach()
    string(APPEND script "  endforeach()\n")
  endif()
  string(APPEND script "endif()\n")
  file(WRITE ${env_script} "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()

# Google Benchmark executables, one per file in bench/.
function(vellora_benchmark name)
  add_executable(bench_${name} ${ARGN})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark)
endfunction()
