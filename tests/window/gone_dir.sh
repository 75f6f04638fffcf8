# Kelta started in a working directory that has been deleted (mkdir g; cd g; rmdir ../g):
# stderr says so, the selector starts in $HOME, and Save writes there, never into the host's
# root. Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: gone_dir.sh PATH_TO_KELTA}

kelta_require_tools
home=$KELTA_TMP/home
gone=$KELTA_TMP/gone
mkdir -p "$home" "$gone"
stray=/KLTGONE.ICO
[[ ! -e $stray ]] || kelta_fail "$stray is there before the test"
# Should the save go to the root after all, the test takes the stray file away again.
trap 'rm -f "$stray"; kelta_cleanup' EXIT

kelta_start_xvfb 640x480x24
kelta_start env HOME="$home" bash -c 'cd "$1" && rmdir "$1" && exec "$2"' sh "$gone" "$(realpath "$kelta")"
kelta_wait_window Kelta 10
kelta_leave_intro "editor ready"
kelta_click 93 78 # paints cell (5, 5): something to save
kelta_move 620 470
kelta_save_as kltgone "$home"
[[ ! -e $stray ]] || kelta_fail "the icon was saved into the host's root"
grep -q "no longer exists; starting in" "$KELTA_TMP/stderr" ||
  kelta_fail "stderr does not say why: $(cat "$KELTA_TMP/stderr")"
kelta_key Escape
kelta_expect_exit 0 10
