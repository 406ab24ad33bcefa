#pragma once
// The table several processes share in the multi-process tests: a tag naming the copy that
// appended a record, a sequence number, and a pad that repeats both (an index key long enough
// to split pages).
#include <unistd.h>

#include <string>

#include "table/tzdbf.h"

namespace qm::table::testing {

inline void OpenShared(TTzDbf& t, const std::string& path) {
    t.SetDbfFileName(path);
    t.SetDbfFields({"tag,C,8,0", "seq,N,8,0", "pad,C,40,0"});
    t.Open();
}

// Appends one record, waiting for the append lock as long as another copy holds it.
inline void AppendOne(TTzDbf& t, const std::string& tag, long seq) {
    t.ClearRecord();
    t.SetField("tag", tag);
    t.SetField("seq", std::to_string(seq));
    t.SetField("pad", tag + ":" + std::to_string(seq) + std::string(30, '.'));
    while (!t.ALock()) usleep(50);
    t.AppendRec();
    t.UnLock();
}

} // namespace qm::table::testing
