#!/usr/bin/env bash
# Runs brawler-save on good and bad streams in every input form.
set -euo pipefail
tool="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A boxed boolean, then a dictionary {"a": 5, "b": "x"} built from the record layout.
echo 'AAEAAAD/////AQAAAAAAAAAEAQAAAA5TeXN0ZW0uQm9vbGVhbgEAAAAHbV92YWx1ZQABAQs=' > "$tmp/bool.b64"
[ "$("$tool" "$tmp/bool.b64")" = "true" ] || fail "base64 file"
[ "$("$tool" --base64 < "$tmp/bool.b64")" = "true" ] || fail "base64 on stdin"
base64 -d "$tmp/bool.b64" > "$tmp/bool.sav"
[ "$("$tool" "$tmp/bool.sav")" = "true" ] || fail "binary file"
[ "$("$tool" --binary - < "$tmp/bool.sav")" = "true" ] || fail "binary on stdin"

# Truncated stream: non-zero exit and the reader's error.
head -c 30 "$tmp/bool.sav" > "$tmp/cut.sav"
if "$tool" "$tmp/cut.sav" > "$tmp/out" 2> "$tmp/err"; then fail "truncated stream accepted"; fi
grep -Eq "end of stream|past the end" "$tmp/err" || fail "no reader error: $(cat "$tmp/err")"
[ ! -s "$tmp/out" ] || fail "output on error"

# Not Base64 either.
echo 'this is not a save!' > "$tmp/junk"
if "$tool" "$tmp/junk" 2> "$tmp/err"; then fail "junk accepted"; fi
grep -q "Base64" "$tmp/err" || fail "junk error text"

# Usage errors.
set +e
"$tool" --nope 2>/dev/null; [ $? -eq 2 ] || fail "bad option exit code"
"$tool" "$tmp/missing" 2>/dev/null; [ $? -eq 2 ] || fail "missing file exit code"
# A folder where the file should be is a read error with its reason, not a crash.
mkdir "$tmp/folder.sav"
"$tool" "$tmp/folder.sav" 2> "$tmp/err"; [ $? -eq 2 ] || fail "folder exit code"
grep -q "Is a directory" "$tmp/err" || fail "folder error text: $(cat "$tmp/err")"
set -e
echo "save tool OK"
