#!/usr/bin/env bash
# The tunnel state (AppContext::tunnel) has one writer: the code in tunnel/. Every other part of the
# program asks a tunnel function. Lists each line outside tunnel/ (tests and benchmarks aside) that
# assigns, counts up or down, resets, appends to or clears a field of it, and fails when there is one.
set -euo pipefail
cd "${1:?the source tree}"
writes='\.tunnel\.[A-Za-z_][A-Za-z_.]*[[:space:]]*(=[^=]|\+\+|--|\+=|-=)|(\+\+|--)[A-Za-z_.]*\.tunnel\.|\.tunnel\.[A-Za-z_][A-Za-z_.]*(\.|->)(reset|append|clear|store|removeFirst)\('
found=$(grep -rnE "$writes" --include='*.cpp' --include='*.h' \
    app login settings devices device_models layout service platform common | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
if [ -n "$found" ]; then
    echo "the tunnel state is written outside tunnel/:" >&2
    echo "$found" >&2
    exit 1
fi
