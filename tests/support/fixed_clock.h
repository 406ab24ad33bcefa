#pragma once
// The program's one clock (table/engine_date.h) pinned for as long as a FixedClock lives: the
// log date, the report's printing time, the header date of a written table and the default
// date ranges all read it. The system clock comes back when it goes.
#include "table/engine_date.h"

namespace qm::test {

class FixedClock {
public:
    explicit FixedClock(table::TLocalTime now) { Set(now); }
    // Midnight of that day.
    explicit FixedClock(table::TDate day) : FixedClock(table::TLocalTime{day}) {}
    ~FixedClock() { table::SetClock(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    // Moves the pinned clock to another moment.
    void Set(table::TLocalTime now) {
        table::SetClock([now] { return now; });
    }
    void Set(table::TDate day) { Set(table::TLocalTime{day}); }
};

} // namespace qm::test
