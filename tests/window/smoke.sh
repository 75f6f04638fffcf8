# Kelta in a real window: it opens 640 x 480 at scale 1 on a 640 x 480 screen, leaves the
# intro on a key, shows a blank white icon on the canvas, paints a cell in the pen colour on
# a left click, and ends with exit code 0 when Esc is pressed. Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: smoke.sh PATH_TO_KELTA}

kelta_require_tools
kelta_start_xvfb 640x480x24
kelta_start "$kelta"
kelta_wait_window Kelta 10
kelta_expect_scale_one

# The pointer off the canvas (it is drawn over the picture); a key other than Esc takes the
# intro on to the editor. Then the blank icon: cell (1, 2) (cell (1, 1) carries the cursor
# mark), cell (32, 32), a grid line, the real-size view.
kelta_leave_intro "cell (1, 2) white"
shot=$(kelta_screenshot blank.png)
kelta_expect_pixel "$shot" 471 456 "255 255 255" "cell (32, 32) white"
kelta_expect_pixel "$shot" 30 36 "0 0 0" "grid line x 30"
kelta_expect_pixel "$shot" 574 58 "255 255 255" "real-size view white"

# A left click on cell (5, 5) paints it in the pen colour, light grey at start-up, in both
# views.
kelta_click 93 78
kelta_move 620 470
kelta_wait_pixel 87 72 "170 170 170" "cell (5, 5) painted" 5
shot=$(kelta_screenshot painted.png)
kelta_expect_pixel "$shot" 577 60 "170 170 170" "real-size pixel (5, 5) painted"
kelta_expect_pixel "$shot" 40 30 "255 255 255" "cell (1, 2) still white"

# The icon was changed, so Esc asks before it is lost (the question's grey face over the
# white canvas); N, held past the question's first 200 ms, which take no answer, answers
# "don't save".
kelta_key Escape
kelta_wait_pixel 340 220 "170 170 170" "save-changes question" 5
kelta_key n 0.4
kelta_expect_exit 0 10
