# The artwork loader fed with arbitrary containers. Included from the fuzz
# folder's CMakeLists.txt when VELLORA_FUZZ is on (clang, libFuzzer); the
# libraries are built with -fsanitize=fuzzer-no-link,address there.
add_executable(fuzz_artwork_loader ${CMAKE_CURRENT_LIST_DIR}/artwork_loader_fuzz.cpp)
target_link_libraries(fuzz_artwork_loader PRIVATE vellora_fileformats)
set(artwork_fuzz_sanitizers -fsanitize=fuzzer,address)
if(VELLORA_SANITIZE)
  set(artwork_fuzz_sanitizers -fsanitize=fuzzer,address,undefined)
endif()
target_compile_options(fuzz_artwork_loader PRIVATE ${artwork_fuzz_sanitizers})
target_link_options(fuzz_artwork_loader PRIVATE ${artwork_fuzz_sanitizers})
