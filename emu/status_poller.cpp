#include "emu/status_poller.h"

#include <algorithm>

namespace emu {

Picoseconds StatusPoller::skip_to_change(Picoseconds now, Picoseconds stop_time) const {
    const Picoseconds cost = period_;
    // Never beyond the stop time: the poll at or after it must throw.
    const Picoseconds change = std::min(span_.until, stop_time);
    if (change == Beam::kNever || change <= now) return 0;
    // The poll that sees the change: ceil(gap / cost), from a reciprocal and
    // corrected exactly (a division here would cost more than the poll).
    const Picoseconds gap = change - now;
    auto polls = static_cast<Picoseconds>(static_cast<double>(gap) * inverse_period_);
    while (polls * cost < gap) ++polls;
    while (polls > 1 && (polls - 1) * cost >= gap) --polls;
    if (polls <= 1) return 0;
    return (polls - 1) * cost;
}

// The polls on the grid of the period from now either fall in spans whose
// tested bits differ from `value`, or in a span too short for any poll to
// land in.
Picoseconds StatusPoller::next_read_matching(const Beam& beam, Picoseconds now, Picoseconds stop_time,
                                             uint8_t mask, uint8_t value) const {
    const Picoseconds cost = period_;
    const Picoseconds horizon = now + 2 * beam.frame_ps();
    Picoseconds seen = Beam::kNever;  // when the matching poll reads
    StatusSpan span = beam.span_at(now, mask);
    while (span.until != Beam::kNever && span.until < horizon) {
        span = beam.span_after(span, mask);
        if ((span.value & mask) != value) continue;
        const Picoseconds poll = poll_at_or_after(now, span.from);
        if (poll < span.until) {
            seen = poll;
            break;
        }
    }
    if (seen == Beam::kNever) seen = poll_at_or_after(now, horizon);
    // The read before `seen` starts at seen - cost; one that would start at
    // or after the stop time throws, at the first poll there.
    Picoseconds start = seen - cost;
    if (stop_time != Beam::kNever && start >= stop_time) start = poll_at_or_after(now, stop_time);
    return start;
}

}  // namespace emu
