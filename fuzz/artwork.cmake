# The artwork loader fed with arbitrary containers. Included from the fuzz
# folder's CMakeLists.txt when VELLORA_FUZZ is on (clang, libFuzzer).
add_executable(fuzz_artwork_loader ${CMAKE_CURRENT_LIST_DIR}/artwork_loader_fuzz.cpp)
target_link_libraries(fuzz_artwork_loader PRIVATE vellora_fileformats)
target_compile_options(fuzz_artwork_loader PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_artwork_loader PRIVATE -fsanitize=fuzzer)
