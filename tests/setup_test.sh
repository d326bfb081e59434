#!/usr/bin/env bash
# scripts/setup and scripts/install-deps.sh against stand-ins of the package
# tools, make, id and sudo that log each call: what each word installs and
# runs, and that help or an unknown word installs nothing.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

mkdir -p "$dir/repo/scripts" "$dir/bin"
cp "$source_dir/scripts/setup" "$source_dir/scripts/install-deps.sh" "$dir/repo/scripts/"
# Only these real tools are on the path: no sudo unless a case adds one.
for tool in bash dirname grep cat; do
  ln -s "$(command -v "$tool")" "$dir/bin/$tool"
done
log="$dir/calls.log"
stub() {
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$dir/bin/$1"
  chmod +x "$dir/bin/$1"
}
stub make "echo \"make \$*\" >>'$log'"
stub apt-get "echo \"apt-get \$*\" >>'$log'"
# Every package installed but those named in MISSING.
stub dpkg-query "p=\"\${!#}\"; case \" \$MISSING \" in *\" \$p \"*) exit 1;; esac; echo 'install ok installed'"
stub id "echo \"\$USER_ID\""
sudo_stub="echo \"sudo \$*\" >>'$log'; exec \"\$@\""

faults=0
# name | arguments | user id | missing packages | sudo (yes/no) | exit | calls logged | text expected in the output
cases=(
  "help|--help|0|cmake|no|0||Usage: bash scripts/setup [run|test|bench]"
  "short help|-h|1000|cmake|no|0||Usage: bash scripts/setup"
  "unknown word|frobnicate|0|cmake|no|2||unknown word 'frobnicate'"
  "a second word|run extra|0|cmake|no|2||Usage: bash scripts/setup"
  "run with nothing missing|run|0||no|0|make run|"
  "no word means run||0||no|0|make run|"
  "test as root installs the missing|test|0|cmake ninja-build|no|0|apt-get update -qq;apt-get install -y -qq --no-install-recommends cmake ninja-build;make test|Installing: cmake ninja-build"
  "bench through sudo|bench|1000|cmake|yes|0|sudo apt-get update -qq;apt-get update -qq;sudo apt-get install -y -qq --no-install-recommends cmake;apt-get install -y -qq --no-install-recommends cmake;make bench|"
  "without root or sudo|test|1000|cmake desktop-file-utils|no|1||apt-get install -y --no-install-recommends cmake desktop-file-utils"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name args user missing sudo want_exit want_calls want_text <<<"$row"
  rm -f "$log" "$dir/bin/sudo"
  [ "$sudo" = yes ] && stub sudo "$sudo_stub"
  set +e
  # shellcheck disable=SC2086 # the arguments are split as a shell would
  output=$(cd "$dir" && env -i PATH="$dir/bin" USER_ID="$user" MISSING="$missing" \
    "$(command -v bash)" repo/scripts/setup $args 2>&1)
  code=$?
  set -e
  calls=$( [ -f "$log" ] && paste -sd ';' "$log" || true)
  if [ "$code" != "$want_exit" ]; then
    echo "FAIL $name: exit $code, expected $want_exit"; echo "$output"; faults=$((faults + 1))
  fi
  if [ "$calls" != "$want_calls" ]; then
    echo "FAIL $name: calls '$calls', expected '$want_calls'"; faults=$((faults + 1))
  fi
  if [ -n "$want_text" ] && ! grep -qF -- "$want_text" <<<"$output"; then
    echo "FAIL $name: the output lacks '$want_text':"; echo "$output"; faults=$((faults + 1))
  fi
done
echo "${#cases[@]} cases, $faults faults"
[ "$faults" -eq 0 ]
