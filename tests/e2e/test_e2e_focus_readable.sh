#!/usr/bin/env bash
# The real PellucorViewer under a window manager (Xvfb + evilwm), as a user sees it at every start:
# the window active and the focus in the region combo. The selected region must stay readable there,
# also right after a region is picked from the keyboard, in Chinese and in English: the combo's text
# is drawn in dark pixels on its white field (not in the field's own colour). Screenshots are kept in
# e2e-artifacts/test_e2e_focus_readable/.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"

vs_lab 127.6.14.1 true
vs_start_service
vs_start_display

# The region combo's text field (page coordinates), left of its drop-down arrow.
field=(443 308 200 16)
region_text_dark() { [ "$(vs_count_colour "$1" "${field[@]}" 000000 90)" -ge 40 ]; }
region_field_white() { [ "$(vs_count_colour "$1" "${field[@]}" ffffff 8)" -ge 1500 ]; }
# region_changed A B: the field shows something else in screenshot B than in A (the key reached it).
region_changed() {
    local crop="${field[2]}x${field[3]}+$((field[0] + VS_PAGE_X))+$((field[1] + VS_PAGE_Y))" a b
    a=$VS_WORK/field-a.png b=$VS_WORK/field-b.png
    convert "$VS_ARTIFACTS/$1.png" -crop "$crop" +repage "$a"
    convert "$VS_ARTIFACTS/$2.png" -crop "$crop" +repage "$b"
    [ "$(compare -metric AE "$a" "$b" null: 2>&1)" -ge 20 ]
}

for language in true false; do
    name=$([ "$language" = true ] && echo zh || echo en)
    sed -i "s/\"language\": [a-z]*/\"language\": $language/" "$VS_ROOT/Parameter/path.json"
    vs_start_viewer
    # The pointer over the window: the manager gives it the focus, and Qt the first widget of the chain.
    xdotool mousemove --window "$VS_WINDOW" 900 700
    vs_note "$name: at start, the focus in the region combo"
    vs_shot_until 10 "the region combo focused" "$name-start" region_field_white "$name-start"
    region_text_dark "$name-start" || vs_fail "$name: the selected region cannot be read at start (see $name-start.png)"

    vs_note "$name: a region picked from the keyboard"
    vs_key Down
    vs_shot_until 10 "the next region" "$name-picked" region_changed "$name-start" "$name-picked"
    region_field_white "$name-picked" || vs_fail "$name: the region field is not white (see $name-picked.png)"
    region_text_dark "$name-picked" || vs_fail "$name: the picked region cannot be read (see $name-picked.png)"

    vs_close_window
    vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
    wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
    VS_VIEWER_PID=
done
vs_finish
