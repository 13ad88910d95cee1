#!/usr/bin/env bash
# The example programs of examples/ as DOS programs, in one DOSBox session
# without a display or sound: for each, PUTKEY.COM puts a keystroke into the
# BIOS keyboard buffer, so the example sets its mode, draws its picture, sees
# the key, returns to text mode and prints its line; NAME.COM > NAME.TXT keeps
# the line. Each must be the example's own line ("name: ... .", CR LF).
#
# Usage: tests/dos/examples.sh [BUILD_DIR]   (default: build-dos, made by make dos)
# Environment: DOS_E2E_TIMEOUT (seconds, default 90), DOS_E2E_KEEP=1 keeps the directory.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-dos}"
limit="${DOS_E2E_TIMEOUT:-90}"
examples=(sprites panel palette mirror modes scroll)

die() {
  echo "examples: error: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

command -v dosbox >/dev/null || die "dosbox not found (Debian package dosbox; 'make dos' installs it)"
work="$(mktemp -d -t mx-dos-examples.XXXXXX)"
if [ "${DOS_E2E_KEEP:-0}" = 1 ]; then echo "examples: keeping $work"; else trap 'rm -rf "$work"' EXIT; fi
drive="$work/c"
mkdir -p "$drive"
[ -f "$build/PUTKEY.COM" ] || die "$build/PUTKEY.COM is missing: run make dos first"
cp "$build/PUTKEY.COM" "$drive/"
for example in "${examples[@]}"; do
  program="${example^^}"
  [ -f "$build/$program.COM" ] || die "$build/$program.COM is missing: run make dos first"
  cp "$build/$program.COM" "$drive/"
done

{
  for example in "${examples[@]}"; do
    echo "PUTKEY.COM"
    echo "${example^^}.COM > ${example^^}.TXT"
  done
  echo "EXIT"
} | "$root/platform/dos/dosbox-conf.sh" "$drive" max >"$work/dosbox.conf"

echo "== DOSBox: ${examples[*]} (each after PUTKEY.COM, limit ${limit} s)"
HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 "$limit" dosbox -conf "$work/dosbox.conf" -exit >"$work/dosbox.log" 2>&1 </dev/null
status=$?

passed=0
failed=0
if [ "$status" -eq 0 ]; then
  echo "ok   DOSBox ran to its end"; passed=$((passed + 1))
else
  echo "FAIL DOSBox did not end by itself within $limit s (status $status)"; failed=$((failed + 1))
fi
for example in "${examples[@]}"; do
  out="$drive/${example^^}.TXT"
  # One line: the example's name, a colon, its words with a number, a full stop, CR LF.
  line="$(tr -d '\r' <"$out" 2>/dev/null)"
  if [ -f "$out" ] && [ "$(wc -l <"$out")" -eq 1 ] && [ "$(grep -c $'\r$' "$out")" -eq 1 ] &&
    [[ "$line" =~ ^$example:\ .*[0-9].*\.$ ]]; then
    echo "ok   ${example^^}.COM: $line"; passed=$((passed + 1))
  else
    echo "FAIL ${example^^}.COM did not print its line. Got:"; failed=$((failed + 1))
    if [ -f "$out" ]; then od -c "$out" | head -10 | sed 's/^/     /'; else echo "     (nothing written)"; fi
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
