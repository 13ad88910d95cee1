#!/usr/bin/env bash
# A project of its own against the installed package, as a newcomer makes one:
# `cmake --install` of the Linux build (which installs its DOS and web builds
# too) into a prefix, then a folder holding only demo.cpp (examples/hello's
# program) and a four-line CMakeLists.txt, configured with that prefix and
# built: demo, DEMO.COM and the page demo_web/. Then
#   - demo --headless --key-at 2 prints the program's line,
#   - DEMO.COM prints it in DOSBox (tests/dos/program.sh),
#   - the page plays in headless Chromium (tests/web/program.test.mjs);
# and a Debug build of another program of its own stops at its bad call.
# The prefix and the project's build stay in BUILD_DIR/package-check, so that a
# second run rebuilds only what changed.
#
# Usage: tests/package/outside.sh [BUILD_DIR]   (default: build, with build-dos
#   and build-web beside it, as make test leaves them)
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$build/package-check"
prefix="$work/prefix"
project="$work/demo"
line='^Hello from mx: frames shown: [0-9]+\.$'

die() {
  echo "package: error: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

mkdir -p "$project"
echo "== Installing the package into $prefix"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { tail -30 "$work/install.log" >&2; die "cmake --install failed (log: $work/install.log)"; }

echo "== A project of its own in $project: demo.cpp and CMakeLists.txt"
find "$project" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
cp "$root/examples/hello/hello.cpp" "$project/demo.cpp"
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(demo CXX)
find_package(mx REQUIRED)
mx_add_program(demo SOURCES demo.cpp)
CMAKE
{ cmake -S "$project" -B "$project/build" -DCMAKE_PREFIX_PATH="$prefix" &&
  cmake --build "$project/build" -j 2; } >"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log" >&2; die "the project did not build (log: $work/build.log)"; }

passed=0
failed=0
pass() {
  echo "ok   $1"
  passed=$((passed + 1))
}
fail() {
  echo "FAIL $1"
  failed=$((failed + 1))
}

for made in demo DEMO.COM demo_web/index.html demo_web/demo.js demo_web/demo.wasm; do
  [ -e "$project/build/$made" ] || fail "the build made no $made"
done
out="$(timeout 60 "$project/build/demo" --headless --key-at 2)"
if [[ "$out" =~ $line ]]; then
  pass "demo --headless --key-at 2 printed: $out"
else
  fail "demo --headless --key-at 2 printed: $out"
fi
if "$root/tests/dos/program.sh" "$project/build/DEMO.COM" "${line%\$}" "$root/build-dos" >"$work/dos.log" 2>&1; then
  pass "DEMO.COM printed its line in DOSBox"
else
  fail "DEMO.COM in DOSBox:"
  sed 's/^/     /' "$work/dos.log"
fi
if PROGRAM_WEB_DIR="$project/build/demo_web" PROGRAM_TITLE=demo \
   node --no-experimental-fetch --test "$root/tests/web/program.test.mjs" >"$work/web.log" 2>&1; then
  pass "the page demo_web/ played in headless Chromium"
else
  fail "the page demo_web/ in headless Chromium:"
  sed 's/^/     /' "$work/web.log"
fi

# A Debug build of a program of one's own is checked, though the package was
# built in Release: a pixel past the row stops it with the line naming the call.
checked="$work/checked"
mkdir -p "$checked"
cat >"$checked/bad.cpp" <<'CPP'
#include "display/mx.h"
#include "platform/platform.h"

int program_main() {
    mx_set_mode(0, 320);
    mx_put_pixel(400, 10, 0, 15);
    mx_text_mode();
    return 0;
}
CPP
cat >"$checked/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(bad CXX)
find_package(mx REQUIRED)
mx_add_program(bad SOURCES bad.cpp)
CMAKE
stop='mx_put_pixel(400, 10, 0, 15): x outside the logical screen 0..319'
if { cmake -S "$checked" -B "$checked/build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_PREFIX_PATH="$prefix" &&
     cmake --build "$checked/build" --target bad -j 2; } >"$work/checked.log" 2>&1; then
  said="$(timeout 60 "$checked/build/bad" --headless --length 1 2>&1 >/dev/null)"
  status=$?
  if [ "$status" -ne 0 ] && [[ "$said" == *"$stop"* ]]; then
    pass "a Debug build's bad call stopped it (status $status): $said"
  else
    fail "a Debug build's bad call: status $status, said: $said"
  fi
else
  fail "the Debug build of a program of its own (log: $work/checked.log)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
