// What the caller of long work (a library scan, a body or library export, an action
// output, an action build) hears of it and how it stops it, in one shape for all of
// them. The caller keeps the std::stop_source; the work stops at its next check once
// a stop is asked, with an Error of code Cancelled whose text says what was stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "core/base/error.h"

namespace velmora {

struct WorkProgress {
    std::int64_t Done = 0;
    std::int64_t Total = 0;  // 0 while the whole is not known (a scan)
    std::string What;        // the item at hand, short: a body folder, "actions 3/22", "Writing <file>"
};

// Every member may be left empty. The callbacks run on the thread the work says; one
// that blocks holds the work up.
struct WorkObserver {
    std::function<void(const WorkProgress&)> Progress;
    // Lines the work makes as it goes (an export's log, a build's warnings), for a
    // caller that shows them at once; the work's result holds them too.
    std::function<void(const std::string& line)> Log;
    std::stop_token Stop;

    bool StopRequested() const noexcept { return Stop.stop_requested(); }
    void Report(std::int64_t done, std::int64_t total, std::string what = {}) const {
        if (Progress) Progress(WorkProgress{done, total, std::move(what)});
    }
    void Line(const std::string& line) const {
        if (Log) Log(line);
    }
    // Throws the Cancelled Error with `text` when a stop was asked.
    void ThrowIfStopped(const std::string& text) const {
        if (StopRequested()) throw Error(ErrorCode::Cancelled, text);
    }
};

// The Error a stopped operation ends with; `text` says what was stopped.
inline Error CancelledError(const std::string& text) { return Error(ErrorCode::Cancelled, text); }

}  // namespace velmora
