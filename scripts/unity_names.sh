#!/usr/bin/env bash
# Files compiled together in one batch (one translation unit) must not meet
# each other's file-level names: a helper, constant, type or macro of one
# file that another names as well would clash there, or worse, be taken
# silently (an overload, a macro, a shadowing name). Each file counts with
# the project headers it includes (from its own folder, src/ and tests/, all
# the way down), less those both files include (read once, the same for
# both). Lists, for each pair of files of a batch, the names declared at
# namespace or file level on one side (anonymous namespaces, statics, types,
# aliases, macros and the like, read by ctags) that appear as a word anywhere
# on the other; exits 1 when there is one, and when a file opens a namespace
# to the ones after it (`using namespace` at file level).
#   scripts/unity_names.sh FILE...            the files as one batch
#   scripts/unity_names.sh --lists A.cpp,B.cpp C.cpp,D.cpp   each list a batch
#   scripts/unity_names.sh --groups MAX FILE...   prints the files in groups of
#     at most MAX that share no such name, one group a line (for a folder's
#     VELLORA_UNITY_GROUPS)
set -euo pipefail
command -v ctags >/dev/null || { echo "ctags is missing (scripts/install-deps.sh installs universal-ctags)" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)

groups=0
batches=()
if [ "${1:-}" = --lists ]; then
  shift
  batches=("$@")
elif [ "${1:-}" = --groups ]; then
  groups=$2
  shift 2
  batches=("$(IFS=,; echo "$*")")
else
  batches=("$(IFS=,; echo "$*")")
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/names" "$tmp/words"

# Every file of every batch once, numbered.
files=()
for list in "${batches[@]}"; do
  IFS=, read -r -a batch <<<"$list"
  files+=("${batch[@]}")
done
mapfile -t files < <(for f in "${files[@]}"; do readlink -f "$f"; done | sort -u)
declare -A index=()
for i in "${!files[@]}"; do index[${files[$i]}]=$i; done

# The file and the project headers it includes, all the way down, one
# absolute path a line, sorted: each file's quoted includes found beside it,
# under src/ or under tests/, followed in one pass.
find "$root/src" "$root/tests" -type f \( -name '*.h' -o -name '*.cpp' \) >"$tmp/known"
grep -r -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/src" "$root/tests" >"$tmp/includes" || true
printf '%s\n' "${files[@]}" >"$tmp/files"
awk -v root="$root" -v tmp="$tmp" '
  function norm(p,   n, parts, out, i, k) {
    n = split(p, parts, "/"); k = 0
    for (i = 1; i <= n; i++) {
      if (parts[i] == "." || (parts[i] == "" && i > 1)) continue
      if (parts[i] == ".." && k > 1) { k--; continue }
      out[++k] = parts[i]
    }
    p = out[1]; for (i = 2; i <= k; i++) p = p "/" out[i]
    return p
  }
  FILENAME == tmp "/known" { known[$0] = 1; next }
  FILENAME == tmp "/includes" {
    p = index($0, ":"); from = substr($0, 1, p - 1); line = substr($0, p + 1)
    sub(/^[^"]*"/, "", line); sub(/".*$/, "", line)
    dir = from; sub(/\/[^\/]*$/, "", dir)
    split(dir "/" line "\t" root "/src/" line "\t" root "/tests/" line, c, "\t")
    for (i = 1; i <= 3; i++) { q = norm(c[i]); if (q in known) { deps[from] = deps[from] " " q; break } }
    next
  }
  {
    n = 0; delete seen; todo[++n] = $0; seen[$0] = 1; out = tmp "/" (FNR - 1) ".closure"
    for (t = 1; t <= n; t++) {
      print todo[t] > out
      m = split(deps[todo[t]], d, " ")
      for (i = 1; i <= m; i++) if (!(d[i] in seen)) { seen[d[i]] = 1; todo[++n] = d[i] }
    }
    close(out)
  }' "$tmp/known" "$tmp/includes" "$tmp/files"
for i in "${!files[@]}"; do
  sort -u -o "$tmp/$i.closure" "$tmp/$i.closure"
done

# The file-level names of every file met, one file of them a line: tags whose
# scope is none or namespaces only (namespace aliases and using-declarations
# among them); the test macros ctags reads as functions are left out. And
# the words of each. All in one run of each tool.
sort -u "$tmp"/*.closure >"$tmp/all"
key() { sed 's|/|%|g'; }
xargs -d '\n' ctags --languages=C++ --c++-kinds=+pANx --fields=+sK --extras=-q -o - <"$tmp/all" |
  awk -F'\t' -v out="$tmp/names/" '{
    name = $1; file = $2; kind = $4; scope = ""
    for (i = 5; i <= NF; i++) if ($i ~ /^(namespace|class|struct|union|function|enum|prototype):/) { scope = $i }
    if (kind == "namespace" || kind == "local" || kind == "member" || kind == "parameter") next
    if (name ~ /^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_SUITE|INSTANTIATE_TEST_SUITE_P|__anon.*)$/) next
    if (scope != "" && scope !~ /^namespace:/) next
    gsub("/", "%", file)
    print name > (out file)
  }'
xargs -d '\n' grep -o -H -E '[A-Za-z_][A-Za-z_0-9]*' <"$tmp/all" |
  awk -v out="$tmp/words/" '{
    p = index($0, ":"); file = substr($0, 1, p - 1); word = substr($0, p + 1)
    gsub("/", "%", file)
    print word > (out file)
  }'

# Each list sorted, and one for every file (some declare nothing).
while read -r f; do
  for kind in names words; do
    list="$tmp/$kind/$(key <<<"$f")"
    touch "$list"
    sort -u -o "$list" "$list"
  done
done <"$tmp/all"

# Reads what the paths on stdin keep of the given kind (names, words).
kept() {
  key | sed "s|^|$tmp/$1/|" | xargs -r -d '\n' sort -m -u
}

opens_namespace() {
  grep -q -E '^using[[:space:]]+namespace[[:space:]]' "${files[$1]}"
}

# The names of a's side that b's side uses, comma-separated; empty when none.
shared() {
  comm -23 "$tmp/$1.closure" "$tmp/$2.closure" | kept names >"$tmp/a.names"
  comm -13 "$tmp/$1.closure" "$tmp/$2.closure" | kept words >"$tmp/b.words"
  comm -12 "$tmp/a.names" "$tmp/b.words" | paste -s -d, -
}

if ((groups == 0)); then
  status=0
  for list in "${batches[@]}"; do
    IFS=, read -r -a batch <<<"$list"
    ids=()
    for f in "${batch[@]}"; do ids+=("${index[$(readlink -f "$f")]}"); done
    for i in "${ids[@]}"; do
      if opens_namespace "$i" && ((${#ids[@]} > 1)); then
        echo "${files[$i]}: \`using namespace\` at file level reaches the other files of the batch"
        status=1
      fi
      for j in "${ids[@]}"; do
        ((i != j)) || continue
        names=$(shared "$i" "$j")
        if [ -n "$names" ]; then
          echo "${files[$j]} (or a header it includes) names what ${files[$i]} (or a header of its own) declares at file level: $names"
          status=1
        fi
      done
    done
  done
  exit $status
fi

# Greedy: each file, the largest first, joins the first group it clashes
# with in no direction, while that group has room.
order=$(for i in "${!files[@]}"; do echo "$(wc -c <"${files[$i]}") $i"; done | sort -rn | awk '{print $2}')
members=()
for i in $order; do
  placed=""
  if ! opens_namespace "$i"; then
    for g in "${!members[@]}"; do
      set -- ${members[$g]}
      (($# < groups)) || continue
      ok=1
      for j in "$@"; do
        if opens_namespace "$j" || [ -n "$(shared "$i" "$j")" ] || [ -n "$(shared "$j" "$i")" ]; then
          ok=0
          break
        fi
      done
      if ((ok)); then
        members[$g]="${members[$g]} $i"
        placed=$g
        break
      fi
    done
  fi
  if [ -z "$placed" ]; then
    members+=("$i")
  fi
done
for g in "${!members[@]}"; do
  line=""
  for i in ${members[$g]}; do line+="${line:+ }$(basename "${files[$i]}")"; done
  echo "$line"
done
