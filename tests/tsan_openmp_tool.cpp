// Linked into the tests of a clang ThreadSanitizer build only (VELLORA_TSAN).
// Clang's OpenMP runtime tells the sanitizer its hand-offs through its tool
// (archer, named by OMP_TOOL_LIBRARIES in the tests' environment). With a
// tool loaded, the runtime's end of a critical section reads the record of
// its thread 0, the first thread that used OpenMP: when that was a worker
// thread that has since ended, the record is gone and the section's end
// crashes. The main thread starts the runtime here, before any other thread
// exists, so thread 0 is the one thread that lives to the process's end.
#include <omp.h>

namespace {

[[maybe_unused]] int const sMainThreadStartsOpenMP = omp_get_max_threads();

} // namespace
