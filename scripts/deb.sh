#!/usr/bin/env bash
# The Debian package of the program built in a Linux build folder:
#   scripts/deb.sh <build folder> <version> <out folder>
# writes <out folder>/quorvane_<version>_amd64.deb: the program folder under
# /usr/lib/quorvane/ with /usr/bin/quorvane, the desktop entry, the icons, the
# AppStream description and the manual page (the build's install rules), the
# program stripped, its dependencies read from it by dpkg-shlibdeps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
version=$2
out=$(cd "$3" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The package's tree lies where dpkg-shlibdeps looks for it, in a source
# tree's debian/<package>/.
stage=$work/src/debian/quorvane

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
program=$stage/usr/lib/quorvane/quorvane
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program"
gzip -9n "$stage/usr/share/man/man1/quorvane.1"
doc=$stage/usr/share/doc/quorvane
mkdir -p "$doc"
cp "$root/packaging/debian/copyright" "$doc/"
# The changelog's date is the last commit's, so that a build is the same each time.
date=$(git -C "$root" log -1 --format=%cD 2>/dev/null || date -R)
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" "$root/packaging/debian/changelog.in" |
  gzip -9n >"$doc/changelog.gz"

# dpkg-shlibdeps reads the package's name from the source tree's control file,
# and finds the package's tree by its DEBIAN folder.
mkdir -p "$stage/DEBIAN"
printf 'Source: quorvane\n\nPackage: quorvane\nArchitecture: amd64\n' >"$work/src/debian/control"
depends=$(cd "$work/src" && dpkg-shlibdeps -O debian/quorvane/usr/lib/quorvane/quorvane | sed -n 's/^shlibs:Depends=//p')

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$program"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
  "$root/packaging/debian/control.in" >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -exec md5sum {} + | sort -k 2 >DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$out/quorvane_${version}_amd64.deb" >/dev/null
