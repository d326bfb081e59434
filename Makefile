# Small front door over CMake. `make run` builds Release and starts the program,
# `make test` builds with the sanitizers and runs every test, `make bench` runs
# the benchmarks. `make fuzz-check` runs the fuzz targets the sanitizer build made
# with clang for a few seconds each; `make tsan-check` runs the threaded tests under
# ThreadSanitizer.
JOBS ?= $(shell nproc)
RELEASE_DIR ?= build/release
TEST_DIR ?= build/test
BENCH_DIR ?= build/bench
# Ninja where it is installed, for a new build folder (one made with another
# generator keeps its own).
GENERATOR = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja,))
# The sanitizer build with clang where it is installed: it compiles the
# instrumented code about a third faster than gcc, with the same checks. gcc
# otherwise; a build folder keeps the compiler it was made with.
TEST_CLANG := $(firstword $(foreach v,-14 -15 -16 -17 -18 -19 "",$(if $(shell command -v clang++$(v)),$(v))))
TEST_COMPILER = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(TEST_CLANG),-DCMAKE_C_COMPILER=clang$(TEST_CLANG) -DCMAKE_CXX_COMPILER=clang++$(TEST_CLANG),))

.PHONY: all run build test test-more bench fuzz-check tsan-check clean

all: build

build:
	cmake -S . -B $(RELEASE_DIR) $(call GENERATOR,$(RELEASE_DIR)) -DCMAKE_BUILD_TYPE=Release -DVELLORA_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	./$(RELEASE_DIR)/vellora

# Line tables only: sanitizer reports keep their files and lines, and the
# build takes a fifth less time and far less disk than with full debug info.
# Sanitizer stacks show no symbols in the first run (see tests/CMakeLists.txt);
# failed tests run once more with them. Tests that passed and whose leak check
# then never ran, its tracer crashing under load (scripts/leak_checker_crashes.sh),
# run once more first, and pass there or fail as any other.
TEST_CONFIGURE = cmake -S . -B $(TEST_DIR) $(call GENERATOR,$(TEST_DIR)) $(call TEST_COMPILER,$(TEST_DIR)) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DVELLORA_SANITIZE=ON -DVELLORA_TESTS=ON
test:
	$(TEST_CONFIGURE)
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && { ctest --output-on-failure -j $(JOBS) --timeout 900 || \
	  { bash $(CURDIR)/scripts/leak_checker_crashes.sh Testing/Temporary/LastTest.log Testing/Temporary/LastTestsFailed.log && \
	    echo "The tests above passed and then the leak checker itself crashed (its tracer, under load); they run once more:" && \
	    ctest --rerun-failed --output-on-failure --timeout 900; } || \
	  { echo "The failed tests again, their sanitizer reports with symbols:"; \
	    echo symbolize=1 >sanitizer-symbols.options; \
	    ctest --rerun-failed --output-on-failure --timeout 900; rm -f sanitizer-symbols.options; exit 1; }; }
	$(MAKE) test-more

# More checks of the same CI run, after the sanitizer suite (CI runs
# `make test`): the fuzz targets, built with the suite, run a few seconds
# each, so a change that breaks them fails CI.
# Then the thread checks: the threaded programs' tests under ThreadSanitizer;
# any report fails the run. CONTRIBUTING.md gives the time the whole run may take
# and what the suite leaves of it.
test-more:
	$(MAKE) fuzz-check
	$(MAKE) tsan-check

bench:
	cmake -S . -B $(BENCH_DIR) $(call GENERATOR,$(BENCH_DIR)) -DCMAKE_BUILD_TYPE=Release -DVELLORA_TESTS=OFF -DVELLORA_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do if [ -x "$$b" ]; then echo "== $$b"; "$$b" || exit 1; fi; done

# The fuzz targets of the sanitizer test build (built there with clang; a gcc
# build has none and skips them), each run a few seconds. scripts/fuzz.sh
# alone makes a build of its own for long runs.
fuzz-check:
	$(if $(wildcard $(TEST_DIR)/CMakeCache.txt),,$(TEST_CONFIGURE))
	JOBS=$(JOBS) FUZZ_SECONDS=3 FUZZ_BUILD=$(TEST_DIR) sh scripts/fuzz.sh

tsan-check:
	JOBS=$(JOBS) sh scripts/tsan_test.sh

clean:
	rm -rf build
