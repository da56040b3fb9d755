#!/usr/bin/env bash
# Each group of the program-wide state has one writer: the saved path settings (AppContext::paths)
# the code in settings/, the device views' state (AppContext::devices) the code in devices/, the
# window's parts (AppContext::window) the code in layout/ and app/, the login session
# (AppContext::session) the code in login/. Every other part asks a function of the owner's. Lists
# each line outside its owner (tests and benchmarks aside) that assigns, counts up or down, resets,
# appends to or clears a field of a group, and fails when there is one.
set -euo pipefail
cd "${1:?the source tree}"
status=0
# check GROUP OWNER-FOLDER...: the writes of ctx.GROUP.<field> outside the owner folders.
check() {
    local group=$1
    shift
    local writes="\\.$group\\.[A-Za-z_][A-Za-z_.]*[[:space:]]*(=[^=]|\\+\\+|--|\\+=|-=)|(\\+\\+|--)[A-Za-z_.]*\\.$group\\.|\\.$group\\.[A-Za-z_][A-Za-z_.]*(\\.|->)(reset|append|clear|store|removeFirst)\\("
    local folders=() folder
    for folder in app login settings devices device_models layout service platform common tunnel; do
        [[ " $* " == *" $folder "* ]] || folders+=("$folder")
    done
    local found
    found=$(grep -rnE "$writes" --include='*.cpp' --include='*.h' "${folders[@]}" |
        grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
    if [ -n "$found" ]; then
        echo "AppContext::$group is written outside $*:" >&2
        echo "$found" >&2
        status=1
    fi
}
check paths settings
check devices devices
check window layout app
check session login
exit $status
