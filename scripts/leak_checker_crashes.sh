#!/usr/bin/env bash
# Under load the leak checker's own tracer now and then crashes at a test
# program's exit ("Tracer caught signal 11", then "LeakSanitizer has
# encountered a fatal error"), after the test passed: the check did not run,
# nothing was found. Such a test is run again; any other failure is not.
#   scripts/leak_checker_crashes.sh LastTest.log LastTestsFailed.log
# Prints the failed tests, one a line, and exits 0 when every failed test is
# such a crash (at least one); exits 1 otherwise.
set -euo pipefail
log=$1
failed=$2
[ -s "$failed" ] || exit 1

# Each test's block of the log, from its "N/M Testing: NAME" line: a test
# counts when its program said it passed, the tracer's crash followed, and
# no sanitizer report or failed expectation came with it.
crashed=$(awk '
  function close_block() {
    if (name != "" && passed && tracer && !other)
      print name
  }
  /^[0-9]+\/[0-9]+ Testing: / {
    close_block()
    name = $0
    sub(/^[0-9]+\/[0-9]+ Testing: /, "", name)
    passed = tracer = other = 0
    next
  }
  /^\[  PASSED  \] / { passed = 1 }
  /^\[  FAILED  \] / { other = 1 }
  /LeakSanitizer has encountered a fatal error/ { tracer = 1; next }
  /ERROR: [A-Za-z]+Sanitizer|runtime error:|WARNING: ThreadSanitizer|SUMMARY: [A-Za-z]+Sanitizer/ { other = 1 }
  END { close_block() }
' "$log" | sort -u)

all=1
while IFS= read -r line; do
  [ -n "$line" ] || continue
  test_name=${line#*:}
  if grep -qxF -- "$test_name" <<<"$crashed"; then
    echo "$test_name"
  else
    all=0
  fi
done <"$failed"
[ "$all" = 1 ]
