#!/usr/bin/env bash
# Builds the DOS programs with clang -m16 and ld.lld (Debian's clang and lld):
#
#   SCROLLER.COM  the show: display/, show/, show/assets/ over platform/dos/
#   BCHECK.COM    a check of the DOS backend of platform.h (tests/dos/)
#   PUTKEY.COM    puts a keystroke into the BIOS keyboard buffer (tests/dos/)
#   KEYCHK.COM    tells whether a keystroke waits (tests/dos/)
#   PACELOG.COM   logs the show's frame-loop passes and mode sets in timer time (tests/dos/)
#   BDTIME.COM    times the backdrop's drawing in BIOS ticks (bench/dos/)
#
# Usage: platform/dos/build.sh [OUTPUT_DIR]   (default: build-dos)
# The code is real-mode code using the 386's 32-bit registers: it needs a 386.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
out="${1:-build-dos}"
obj="$out/obj"

fail() {
  echo "error: $*" >&2
  exit 1
}

for tool in clang clang++ ld.lld; do
  command -v "$tool" >/dev/null || fail "$tool not found (Debian packages clang and lld; 'make dos' installs them)"
done

# Only the compiler's own freestanding headers (stdint.h, stddef.h): no libc.
resource_include="$(clang -print-resource-dir)/include"
CXXFLAGS=(
  -std=c++20 -m16 -march=i386 -Os -mregparm=3
  -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-pic -fno-stack-protector -fno-threadsafe-statics -ffunction-sections -fdata-sections
  -nostdlib -nostdinc -nostdinc++ -isystem "$resource_include"
  -I. -Iplatform/dos
  -Wall -Wextra -Werror
)
ASFLAGS=(-m16 -march=i386 -c)
LDFLAGS=(-m elf_i386 -T platform/dos/com.ld --oformat binary --gc-sections --no-undefined -static)

mkdir -p "$obj"
# No program of an earlier build may outlive a failed one.
rm -f "$out"/{SCROLLER,BCHECK,PUTKEY,KEYCHK,PACELOG,BDTIME}.COM

# compile SOURCE: sets $object to the object's path.
compile() {
  local source="$1"
  object="$obj/$(echo "${source%.*}" | tr '/' '_').o"
  case "$source" in
    *.S) clang "${ASFLAGS[@]}" "$source" -o "$object" ;;
    *) clang++ "${CXXFLAGS[@]}" -c "$source" -o "$object" ;;
  esac || fail "$source does not compile for DOS (clang -m16, freestanding)"
}

# link NAME OBJECT...: writes $out/NAME.COM and its map.
link() {
  local name="$1"
  shift
  ld.lld "${LDFLAGS[@]}" -Map "$obj/$name.map" -o "$out/$name.COM" "$@" ||
    fail "linking $name.COM failed"
  local size
  size=$(stat -c %s "$out/$name.COM")
  echo "$out/$name.COM: $size bytes"
}

# objects ARRAY SOURCE...: compiles each source, the objects' paths into ARRAY.
objects() {
  local -n list="$1"
  shift
  list=()
  local source
  for source in "$@"; do
    compile "$source"
    list+=("$object")
  done
}

objects runtime platform/dos/start.S platform/dos/runtime.cpp platform/dos/memory.cpp
objects helper tests/dos/putkey.S
link PUTKEY "${helper[@]}"
objects helper tests/dos/keycheck.S
link KEYCHK "${helper[@]}"
objects helper tests/dos/pacelog.S
link PACELOG "${helper[@]}"
objects check tests/dos/backend_check.cpp
link BCHECK "${runtime[@]}" "${check[@]}"

shopt -s nullglob
show_sources=(display/*.cpp show/*.cpp show/assets/*.cpp)
shopt -u nullglob
[ ${#show_sources[@]} -gt 0 ] || fail "no sources in display/, show/ or show/assets/: SCROLLER.COM cannot be built yet"
objects show "${show_sources[@]}"

# BDTIME.COM: the show less its program flow, with a timing program in its place.
objects timing bench/dos/backdrop_time.cpp
timed=()
for object in "${show[@]}"; do
  [ "$object" = "$obj/show_program.o" ] || timed+=("$object")
done
link BDTIME "${runtime[@]}" "${timed[@]}" "${timing[@]}"

link SCROLLER "${runtime[@]}" "${show[@]}"

size=$(stat -c %s "$out/SCROLLER.COM")
goal=20480
if [ "$size" -gt "$goal" ]; then
  echo "note: SCROLLER.COM is $size bytes, over the goal of $goal"
fi
