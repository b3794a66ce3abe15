#!/usr/bin/env bash
# The per-user Windows installer of a portable program folder, made with
# wixl from packaging/quorvane.wxs.
#   scripts/msi.sh <program folder> <version> <out.msi>
# The version is the program's (2025.0); the product code is drawn from it,
# so each version has its own and the same version always the same one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(cd "$1" && pwd)
version=$2
out=$(realpath -m "$3")
major=${version%%.*}
rest=${version#"$major"}
# Windows Installer allows at most 255 in a version's first field.
[ "$major" -lt 2000 ] || major=$((major - 2000))
hash=$(printf 'quorvane product %s' "$version" | sha1sum)
code=$(echo "${hash:0:8}-${hash:8:4}-5${hash:13:3}-8${hash:17:3}-${hash:20:12}" | tr a-f A-F)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl takes the sources' paths relative to where it runs.
ln -s "$folder" "$work/program"
cp "$root/app/icon.ico" "$work/"
(cd "$work/program" && find . -type f | sed 's|^\./||' | sort) | sed 's|^|program/|' |
  wixl-heat -p program/ --component-group ProgramFiles --var var.SourceDir \
    --directory-ref INSTALLDIR --win64 >"$work/files.wxs"
(cd "$work" && wixl -a x64 -D Version="$major$rest" -D DisplayVersion="$version" \
  -D ProductCode="$code" -D SourceDir=program -D Win64=yes -D IconFile=icon.ico \
  -o "$out" "$root/packaging/quorvane.wxs" files.wxs)
