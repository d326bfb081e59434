#!/usr/bin/env bash
# scripts/leak_checker_crashes.sh over small CTest logs: only tests that
# passed and whose leak checker then crashed count, and only when every
# failed test is one.
set -euo pipefail
script=$(cd "$(dirname "$0")/.." && pwd)/scripts/leak_checker_crashes.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A test's block as CTest writes it into LastTest.log; the body is the
# program's output.
block() {
  printf '%s\n' "----------------------------------------------------------" \
    "7/9 Testing: $1" "7/9 Test: $1" "Output:" \
    "----------------------------------------------------------" \
    "[ RUN      ] $1"
  printf '%b\n' "$2"
  printf '%s\n' "<end of output>" "Test time =   1.00 sec" "Test Failed."
}
pass="[       OK ] x (5 ms)\n[  PASSED  ] 1 test."
tracer="Tracer caught signal 11: addr=0x0 pc=0x4f5070 sp=0x7efd9a5dad30\n==81==LeakSanitizer has encountered a fatal error.\n==81==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1\n==81==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)"
failed="x.cpp:3: Failure\n[  FAILED  ] A.Fails (5 ms)\n[  FAILED  ] 1 test, listed below:"
leak="[  PASSED  ] 1 test.\n==81==ERROR: LeakSanitizer: detected memory leaks\nDirect leak of 24 byte(s) in 1 object(s)\nSUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s)."
ubsan="x.cpp:9:5: runtime error: signed integer overflow"

# name | blocks (name=body;...) | failed tests | expected exit | expected output
cases=(
  "crash after a pass|A.Crash=pass+tracer|A.Crash|0|A.Crash"
  "two crashes after passes|A.Crash=pass+tracer;B.Crash=pass+tracer;C.Fine=pass|A.Crash B.Crash|0|A.Crash B.Crash"
  "a crash beside a failed expectation|A.Crash=pass+tracer;A.Fails=failed|A.Crash A.Fails|1|A.Crash"
  "a crash before the test passed|A.Dies=tracer|A.Dies|1|"
  "a leak found, the checker fine|A.Leaks=leak|A.Leaks|1|"
  "a crash after another sanitizer report|A.Overflows=ubsan+pass+tracer|A.Overflows|1|"
  "a failed test with no block|A.Crash=pass+tracer|A.Missing|1|"
  "a name that only begins like a crashed one|A.CrashLonger=pass+tracer|A.Crash|1|"
  "nothing failed|A.Crash=pass+tracer||1|"
)

status=0
for row in "${cases[@]}"; do
  IFS='|' read -r title blocks names want_exit want_out <<<"$row"
  : >"$dir/LastTest.log"
  IFS=';' read -ra parts <<<"$blocks"
  for part in "${parts[@]}"; do
    body=""
    IFS='+' read -ra pieces <<<"${part#*=}"
    for piece in "${pieces[@]}"; do
      body+="${!piece}\n"
    done
    block "${part%%=*}" "$body" >>"$dir/LastTest.log"
  done
  : >"$dir/LastTestsFailed.log"
  n=1
  for name in $names; do
    echo "$n:$name" >>"$dir/LastTestsFailed.log"
    n=$((n + 1))
  done
  got_exit=0
  got_out=$(bash "$script" "$dir/LastTest.log" "$dir/LastTestsFailed.log") || got_exit=$?
  got_out=$(echo $got_out)
  if [ "$got_exit" != "$want_exit" ] || [ "$got_out" != "$want_out" ]; then
    echo "FAILED: $title: exit $got_exit, printed '$got_out'; expected exit $want_exit, '$want_out'"
    status=1
  fi
done
[ "$status" = 0 ] && echo "all ${#cases[@]} cases passed"
exit "$status"
