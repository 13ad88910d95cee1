#!/usr/bin/env bash
# Writes a DOSBox configuration to standard output: drive C: is MOUNT_DIR, the
# machine a VGA PC with its processor as fast as the host allows, no sound
# devices, and the [autoexec] section read from standard input, one DOS command
# a line.
#
# Usage: platform/dos/dosbox-conf.sh MOUNT_DIR [CYCLES [CAPTURE_DIR]] < commands
# CAPTURE_DIR is where DOSBox saves its screenshots (Ctrl+F5).
set -euo pipefail

mount_dir="$1"
cycles="${2:-max}"
captures="${3:-capture}"

cat <<CONF
[sdl]
fullscreen=false
output=surface
autolock=false

[dosbox]
machine=svga_s3
memsize=4
captures=$captures

[cpu]
core=normal
cputype=auto
cycles=$cycles

[mixer]
nosound=true

[speaker]
pcspeaker=false
tandy=off
disney=false

[sblaster]
sbtype=none
oplmode=none

[gus]
gus=false

[midi]
mpu401=none
mididevice=none

[serial]
serial1=disabled
serial2=disabled

[dos]
xms=false
ems=false
umb=false

[autoexec]
mount c "$mount_dir"
c:
CONF
cat
