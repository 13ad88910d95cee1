// The status poller: input status 1 (port 3DAh) as a polling loop reads it,
// and the skipping of the reads that cannot see anything new.
//
// Skip-ahead: a program that polls input status 1 with nothing else in
// between sees the same value until the beam reaches the next status change.
// When two consecutive reads return the same value, the clock jumps to the
// last poll before that change (never past the stop time); the next read then
// sees it exactly when the unskipped loop would have. Such a loop costs about
// two reads per status change: a handful in the vertical blanking, two per
// horizontal blanking edge while lines are displayed (bit 0 changes there,
// and the machine cannot know which bit the loop tests). A poll's period is
// what the read cost: the IN's delay and the loop's instructions set up with
// it.
//
// A wait that says which bits it tests (in8_until) goes straight to the first
// poll that sees them as wanted: a wait for vertical retrace crosses the
// displayed lines in one step, whatever bit 0 does meanwhile.
//
// The poller only says how far the clock may move; the machine moves it, so
// the beam events on the way happen as they would.
// Not emulated: a loop that does other work between its reads is not
// skipped (any other access ends the chain of polls).
#pragma once

#include <cstdint>

#include "emu/display_timing.h"

namespace emu {

class StatusPoller {
public:
    // Input status 1 at `now` (kept while the beam stays in one span).
    uint8_t status(const Beam& beam, Picoseconds now) {
        StatusSpan& span = span_;
        if (now >= span.from && now < span.until) return span.value;
        if (now >= span.until && span.from != Beam::kNever) {
            span = beam.span_after(span);  // a poll usually lands in the next span
            if (now < span.until) return span.value;
        }
        span = beam.span_at(now);
        return span.value;
    }
    // The timing changed: the span kept no longer holds.
    void retimed() { span_ = StatusSpan{}; }

    // A read of the status is about to be made at the cost of `period`:
    // whether it continues a chain of polls.
    bool begin_poll(Picoseconds period) {
        if (period != period_) {
            period_ = period;
            inverse_period_ = 1.0 / static_cast<double>(period);
        }
        return polling_;
    }
    // The read returned `value`: a chain of polls goes on.
    void polled(uint8_t value) {
        polling_ = true;
        last_ = value;
    }
    uint8_t last() const { return last_; }
    // Any other access (or time passing on its own) ends the chain.
    void interrupt() { polling_ = false; }

    // After a read at `now` that saw the value before: how far the clock may
    // jump to the last poll before the status changes (0 for none).
    Picoseconds skip_to_change(Picoseconds now, Picoseconds stop_time) const;
    // After a read at `now` that did not match: where the clock must go for
    // the next read to be the first that sees (status & mask) == value. The
    // search looks two frames ahead; a wait that finds nothing there passes
    // those frames and looks again, so the stop time still ends it.
    Picoseconds next_read_matching(const Beam& beam, Picoseconds now, Picoseconds stop_time, uint8_t mask,
                                   uint8_t value) const;

private:
    // The first poll from `now`, every period, at or after `time`.
    Picoseconds poll_at_or_after(Picoseconds now, Picoseconds time) const {
        return now + (time - now + period_ - 1) / period_ * period_;
    }

    bool polling_ = false;  // the last access was a read of input status 1
    uint8_t last_ = 0;
    Picoseconds period_ = 0;  // what a poll costs: its loop's period
    double inverse_period_ = 0;
    // Input status 1 as last read, and how long it keeps that value.
    StatusSpan span_;
};

}  // namespace emu
