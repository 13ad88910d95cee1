/*
 * Carries out the runs that the header's fast paths cannot do at once, because they would cross a
 * beam event, a line start or the stop time, or write what a line may show. block cuts a run into
 * batches. Before each batch the drawer draws the lines up to now. The batch is then done and
 * charged to the clock as one stretch, after which the status poller is interrupted and the due
 * beam events run. When not even one access fits, a single access is charged first, so its events
 * run before it happens.
 */
#include "emu/video_runs.h"

#include <algorithm>

namespace emu {

template <typename Op>
void VideoRuns::block(uint32_t units, Op op) {
    const Picoseconds cost = unit();
    uint32_t done = 0;
    while (done < units) {
        drawer_.draw_started(clock_.now());
        // The batch ends before the next beam event or line start.
        const Picoseconds horizon = std::min(scheduler_.next_event(), drawer_.scan_time());
        const Picoseconds now = clock_.now();
        int64_t batch = units - done;
        if (cost > 0) {
            // Counts the whole accesses that end strictly before the horizon: now 0, horizon 1000
            // and cost 100 give (1000 - 0 - 1) / 100 = 9, the last ending at 900.
            if (horizon != Beam::kNever) batch = std::min<int64_t>(batch, (horizon - now - 1) / cost);
            if (clock_.stop_time() != Beam::kNever)
                batch = std::min<int64_t>(batch, (clock_.stop_time() - now + cost - 1) / cost);
        }
        if (clock_.stop_requested()) batch = 0;
        // Nothing fits, so the access is charged first, letting due events run, and the lines up
        // to the new time are drawn before op writes.
        if (batch <= 0) {
            access(cost);
            drawer_.draw_started(clock_.now());
            op(done++);
            continue;
        }
        for (int64_t i = 0; i < batch; ++i) op(done++);
        clock_.pass(batch * cost);
        poller_.interrupt();
        scheduler_.run_due();
    }
}

void VideoRuns::fill16_across_events(uint16_t offset, uint16_t value, uint16_t words) {
    block(words, [this, offset, value](uint32_t i) {
        auto at = static_cast<uint16_t>(offset + 2 * i);
        write_byte(at, static_cast<uint8_t>(value));
        write_byte(static_cast<uint16_t>(at + 1), static_cast<uint8_t>(value >> 8));
    });
}

void VideoRuns::copy_in_across_events(uint16_t offset, const uint8_t* source, uint16_t bytes) {
    block(bytes / 2u, [this, offset, source](uint32_t i) {
        auto at = static_cast<uint16_t>(offset + 2 * i);
        write_byte(at, source[2 * i]);
        write_byte(static_cast<uint16_t>(at + 1), source[2 * i + 1]);
    });
    // An odd byte count leaves one trailing byte, moved as one more access after the words.
    if (bytes & 1) {
        access(unit());
        drawer_.draw_started(clock_.now());
        write_byte(static_cast<uint16_t>(offset + bytes - 1), source[bytes - 1]);
    }
}

void VideoRuns::copy_in_rows_across_events(uint16_t offset, const uint8_t* source, uint16_t row_bytes,
                                           uint16_t rows, uint16_t stride, Picoseconds row_code,
                                           Picoseconds row_time) {
    while (rows != 0) {
        // The rows that end before the next beam event, line start and the
        // stop time go at once, a row across one as copy_in moves it.
        drawer_.draw_started(clock_.now());
        uint16_t batch = rows_that_fit(row_time, rows, std::min(scheduler_.next_event(), drawer_.scan_time()));
        // Not even one row fits. The row goes through copy_in, which splits it across events
        // itself. Then the row's own code time passes and the due events run.
        if (batch == 0) {
            copy_in(offset, source, row_bytes);
            clock_.pass(row_code);
            scheduler_.run_due();
            batch = 1;
        } else {
            write_rows(offset, source, row_bytes, batch, stride, row_time);
        }
        rows = static_cast<uint16_t>(rows - batch);
        source += static_cast<size_t>(row_bytes) * batch;
        offset = static_cast<uint16_t>(offset + stride * batch);
    }
}

void VideoRuns::copy_out(uint8_t* destination, uint16_t offset, uint16_t bytes) {
    const auto read_word = [this, offset, destination](uint32_t i) {
        auto at = static_cast<uint16_t>(offset + 2 * i);
        destination[2 * i] = read_byte(at);
        destination[2 * i + 1] = read_byte(static_cast<uint16_t>(at + 1));
    };
    // Reads change nothing the scan-out shows: only the beam events and the
    // stop time cut them.
    if (run_fits(bytes / 2u)) {
        for (uint32_t i = 0; i < bytes / 2u; ++i) read_word(i);
        finish_run(bytes / 2u);
    } else {
        block(bytes / 2u, read_word);
    }
    if (bytes & 1) {
        access(unit());
        destination[bytes - 1] = read_byte(static_cast<uint16_t>(offset + bytes - 1));
    }
}

}  // namespace emu
