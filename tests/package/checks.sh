# The files of the built package pass Debian's and freedesktop.org's own checkers: lintian
# (no error, warning, pedantic or informational tag) on the packages, desktop-file-validate on
# the desktop entry, appstreamcli on the metainfo, man on the manual page; and they agree with
# each other: the entry's icon and program are installed, the metainfo names the entry.
# Argument: the folder deb.sh left the packages in.
set -euo pipefail
out=${1:?usage: checks.sh PACKAGE_DIR}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelta-checks.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

debs=("$out"/kelta_*.deb "$out"/kelta-dbgsym_*.deb)
[[ -f ${debs[0]} && -f ${debs[1]} ]] || fail "no packages in $out"
dpkg -x "${debs[0]}" "$tmp/root"
root=$tmp/root

# lintian warns about running as root; that line is about the run, not the package.
report=$(lintian --pedantic --display-info --display-experimental "${debs[@]}" 2>&1 |
  grep -v '^running with root privileges is not recommended!$' || true)
[[ -z $report ]] || fail "lintian on $(basename "${debs[0]}"):
$report"
echo "-- lintian: no tags"

entry=$root/usr/share/applications/kelta.desktop
report=$(desktop-file-validate "$entry" 2>&1) ||
  fail "desktop-file-validate usr/share/applications/kelta.desktop: $report"
[[ -z $report ]] || fail "desktop-file-validate usr/share/applications/kelta.desktop: $report"
echo "-- desktop-file-validate: usr/share/applications/kelta.desktop"

metainfo=$(echo "$root"/usr/share/metainfo/*.metainfo.xml)
report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) ||
  fail "appstreamcli validate --no-net ${metainfo#"$root/"}: $report"
echo "-- appstreamcli: ${metainfo#"$root/"}: $(echo "$report" | tail -n 1)"

manual=$root/usr/share/man/man1/kelta.1.gz
report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >"$tmp/manual.txt") ||
  fail "man -l ${manual#"$root/"}: $report"
[[ -z $report ]] || fail "man -l ${manual#"$root/"}: $report"
for section in SYNOPSIS OPTIONS COMMANDS KEYS COLOURS "DRIVE C: AND 8.3 NAMES" "QUICK DOS" FILES \
  "EXIT STATUS"; do
  grep -q "^$section\$" "$tmp/manual.txt" || fail "the manual page has no section $section"
done
echo "-- man -l: usr/share/man/man1/kelta.1.gz, every section there"

# What the desktop entry promises, and what it points at.
value() { sed -n "s/^$1=//p" "$entry"; }
[[ $(value Exec) == "kelta %f" ]] || fail "kelta.desktop: Exec is '$(value Exec)'"
[[ -x $root/usr/bin/$(value Exec | cut -d' ' -f1) ]] || fail "kelta.desktop: no program to run"
[[ $(value MimeType) == "image/vnd.microsoft.icon;image/x-icon;" ]] ||
  fail "kelta.desktop: MimeType is '$(value MimeType)'"
[[ $(value Categories) == *"Graphics;2DGraphics;RasterGraphics;"* ]] ||
  fail "kelta.desktop: Categories is '$(value Categories)'"
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/$(value Icon).png
  [[ -f $png ]] || fail "no ${png#"$root/"} for Icon=$(value Icon)"
  [[ $(/usr/bin/identify -format '%w %h' "$png") == "$size $size" ]] ||
    fail "${png#"$root/"} is $(/usr/bin/identify -format '%w x %h' "$png")"
done
grep -q '<launchable type="desktop-id">kelta.desktop</launchable>' "$metainfo" ||
  fail "${metainfo#"$root/"} does not name kelta.desktop"
echo "-- the entry's program and icons are installed; the metainfo names the entry"
