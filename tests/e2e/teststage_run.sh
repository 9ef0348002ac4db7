#!/usr/bin/env bash
# The test stage runs headless with its hero and enemy, and logs no error.
set -u
bin=$1
root=$2
data=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$data" "$out"' EXIT
. "$(dirname "$0")/lib/teststage.sh"
run_test_stage 240 "$out" "$data"
echo ok
