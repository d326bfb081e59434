#!/usr/bin/env bash
# `cmake --install` of the build into a fresh prefix: the program, its
# resources, and what the desktop needs to offer it (the launcher, the icon in
# every size of the icon theme, the artwork's file type, the catalogue entry),
# each checked by the desktop's own tools where they are installed.
#   desktop_install_test.sh <build folder>
set -euo pipefail
build=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
prefix="$dir/prefix"
cmake --install "$build" --prefix "$prefix" >"$dir/install.log"

faults=0
fail() { echo "FAIL $*"; faults=$((faults + 1)); }
id=invalid.dunmere.vellora
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
mime="$prefix/share/mime/packages/vellora.xml"

for file in "$prefix/bin/vellora" "$prefix/share/vellora/resources/Documents/Vellora_Manual_v.1.5.2.pdf" \
  "$desktop" "$metainfo" "$mime"; do
  [ -f "$file" ] || fail "not installed: ${file#"$prefix"/}"
done
[ -x "$prefix/bin/vellora" ] || fail "bin/vellora is not executable"

# The launcher starts the installed program with the file opened, by the
# icon's theme name, and belongs to the program's windows.
for line in "Exec=vellora %f" "Icon=vellora" "StartupWMClass=vellora" "MimeType=application/x-vellora;" \
  "Type=Application"; do
  grep -qxF "$line" "$desktop" 2>/dev/null || fail "the launcher lacks the line '$line'"
done

# A square picture of its folder's size in each size of the theme.
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vellora.png"
  if [ ! -f "$icon" ]; then
    fail "no icon of ${size}x${size}"
    continue
  fi
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [ "$width x $height" = "$size x $size" ] || fail "the ${size}x${size} icon is $width x $height"
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the launcher"
else
  echo "desktop-file-validate is not installed (scripts/install-deps.sh installs it): not run"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses the catalogue entry"
  grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the catalogue entry does not name the launcher"
else
  echo "appstreamcli is not installed (scripts/install-deps.sh installs it): not run"
fi

# The file type, as the desktop's database makes it from the package: the
# name pattern and the zip whose first entry is the artwork's document.
if command -v update-mime-database >/dev/null; then
  if update-mime-database "$prefix/share/mime" >"$dir/mime.log" 2>&1; then
    grep -qxF "50:application/x-vellora:*.vel" "$prefix/share/mime/globs2" ||
      fail "the file type database has no *.vel: $(cat "$prefix/share/mime/globs2")"
    if command -v gio >/dev/null && command -v python3 >/dev/null; then
      # An artwork as the program writes one (artwork.xml first), under
      # its own name and under a name without an extension.
      python3 - "$dir/drawing.vel" "$dir/drawing" "$dir/other.zip" <<'PY'
import sys, zipfile
for path in sys.argv[1:3]:
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("artwork.xml", "<artwork/>")
        z.writestr("layer0.png", b"")
with zipfile.ZipFile(sys.argv[3], "w") as z:
    z.writestr("readme.txt", "not an artwork")
PY
      for row in "drawing.vel:application/x-vellora" "drawing:application/x-vellora" "other.zip:application/zip"; do
        type=$(XDG_DATA_HOME="$dir/none" XDG_DATA_DIRS="$prefix/share:/usr/share" \
          gio info -a standard::content-type "$dir/${row%%:*}" | sed -n 's/^ *standard::content-type: //p')
        [ "$type" = "${row#*:}" ] || fail "${row%%:*} is taken as '$type', not ${row#*:}"
      done
    fi
  else
    fail "update-mime-database refuses the file type: $(cat "$dir/mime.log")"
  fi
else
  echo "update-mime-database is not installed (scripts/install-deps.sh installs it): not run"
fi

echo "$faults faults"
[ "$faults" -eq 0 ]
