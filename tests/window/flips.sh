# The flips, the quarter turn and the colour pick in a real window: a red cell at (3, 3) is
# mirrored by H to (30, 3), by V to (30, 30), turned by O to (3, 30), each key held as a
# person holds it and acting once; P over that cell takes red as the pen colour, Alt+P over a
# white one takes white as the background. Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: flips.sh PATH_TO_KELTA}

kelta_require_tools

kelta_start_editor_in "$kelta" "$KELTA_TMP/work"

kelta_key F5
kelta_click 65 50 # cell (3, 3)
kelta_move 620 470
kelta_key h 0.4
kelta_wait_pixel 443 50 "170 0 0" "H: the cell at (30, 3)" 5
kelta_expect_pixel "$(kelta_screenshot)" 65 50 "255 255 255" "H: (3, 3) white again"
kelta_key v 0.4
kelta_wait_pixel 443 428 "170 0 0" "V: the cell at (30, 30)" 5
kelta_key o 0.4
kelta_wait_pixel 65 428 "170 0 0" "O: the cell at (3, 30)" 5
shot=$(kelta_screenshot)
kelta_expect_pixel "$shot" 443 428 "255 255 255" "O: (30, 30) white again"
kelta_expect_pixel "$shot" 575 85 "170 0 0" "O: the real-size pixel (3, 30)"

kelta_key F2 # blue, then the pick takes red back from the cell
kelta_wait_pixel 525 70 "0 0 170" "the pen colour blue" 5
kelta_move 65 428
kelta_key p
kelta_wait_pixel 525 70 "170 0 0" "P: the pen colour red" 5
kelta_move 200 200
xdotool keydown alt
sleep 0.05
kelta_key p
xdotool keyup alt
kelta_wait_pixel 512 58 "255 255 255" "Alt+P: the background colour white" 5
kelta_expect_pixel "$(kelta_screenshot flips.png)" 525 70 "170 0 0" "Alt+P: the pen colour stays red"
