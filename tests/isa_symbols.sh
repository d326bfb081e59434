#!/bin/sh
# Usage: isa_symbols.sh NM OBJECT...   (an argument may hold a ;-list of
# objects, as CMake's $<TARGET_OBJECTS> gives them)
#
# Code compiled for a wider instruction set (the files named *_avx2.cpp and
# *_avx512.cpp) must share no linker name with code compiled for another set:
# the linker keeps one copy of an inline function or template, and a baseline
# caller handed the AVX2 copy dies on a processor without AVX2. Fails, listing
# them, when a global symbol defined in a wide object is defined in an object
# of another set.
set -eu
nm_tool=$1
shift
list=$(mktemp)
objects=$(mktemp)
trap 'rm -f "$list" "$objects"' EXIT
for arg in "$@"; do
  printf '%s\n' "$arg" | tr ';' '\n' >>"$objects"
done
while IFS= read -r obj; do
  if [ ! -f "$obj" ]; then
    echo "missing object (build the libraries first): $obj" >&2
    exit 1
  fi
done <"$objects"
tr '\n' '\0' <"$objects" | xargs -0 "$nm_tool" -A -g -P --defined-only >"$list"
# DW.ref.__gxx_personality_v0 is the pointer to the exception personality
# routine every object with exception tables carries, not code; nor are the
# type descriptions (_ZTI, and their names _ZTS) clang's checks of indirect
# calls emit for function types, the same bytes for any instruction set.
awk -v objects="$objects" '
  BEGIN {
    while ((getline obj < objects) > 0) {
      n++
      if (obj ~ /_avx512\.cpp\.o$/) wideobjs++
      else if (obj ~ /_avx2\.cpp\.o$/) wideobjs++
    }
  }
  {
    # "object: name type value size"; the name follows the first ": ".
    i = index($0, ": ")
    obj = substr($0, 1, i - 1)
    split(substr($0, i + 2), f, " ")
    name = f[1]
    if (name ~ /^DW\.ref\./ || name ~ /^_ZT[IS]/) next
    set = obj ~ /_avx512\.cpp\.o$/ ? "avx512" : obj ~ /_avx2\.cpp\.o$/ ? "avx2" : "baseline"
    sets[name] = sets[name] " " set
    where[name] = where[name] "\n    " set ": " obj
    if (set != "baseline") { inwide[name] = 1; widecount++ }
  }
  END {
    if (wideobjs == 0) { printf "no object of a wider instruction set among the %d given\n", n; exit 1 }
    if (widecount == 0) { print "the wide objects define no symbol"; exit 1 }
    bad = 0
    for (name in inwide) {
      split(sets[name], s, " ")
      for (k in s) if (s[k] != s[1]) { print "shared across instruction sets: " name where[name]; bad++; break }
    }
    printf "%d objects, %d of a wider set defining %d symbols, %d shared with another set\n", n, wideobjs, widecount, bad
    exit bad ? 1 : 0
  }' "$list"
