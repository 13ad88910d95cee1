# Reads a pace log as `od -An -v -tu2 -w8` prints it (kind, ticks low, ticks
# high, timer counter: see pacelog.S) and prints the show's pace:
#   passes P       keystroke checks from the first one to the last before the key
#   per_second R   frame-loop passes a second over them
#   fade S         seconds from the last keystroke check to the text mode set
# in the timer's time: 1,193,182 counts a second, 65536 a tick.
function seconds(low, high, counter) {
    return ((high * 65536 + low) * 65536 + (65536 - counter) % 65536) / 1193182
}
{
    kind = $1 % 256
    t = seconds($2, $3, $4)
    if (kind == 1) {
        if (!keyed) {
            if (checks == 0) first = t
            last_before_key = t
            checks++
        }
        last_check = t
    } else if (kind == 2) {
        keyed = 1
    } else if (kind == 128 + 3) {
        text_mode = t
    }
}
END {
    if (checks < 2 || !keyed || text_mode == 0) {
        print "pace: incomplete log (" checks " checks, key " keyed ", text mode " (text_mode > 0) ")" > "/dev/stderr"
        exit 1
    }
    printf "passes %d per_second %.4f fade %.4f\n", checks, (checks - 1) / (last_before_key - first), text_mode - last_check
}
