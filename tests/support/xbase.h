#pragma once
// Perl's XBase reading our tables in a test (xbase_run.h runs it): every caller sees a failed
// run the same way, as a test failure that shows what Perl wrote to standard error.
#include "xbase_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::test {

// A run succeeded when it exited 0 and wrote nothing to standard error (the scripts die, or
// Perl warns, only on what they do not understand); the failure names the command, its exit
// and what it wrote to standard error.
::testing::AssertionResult Succeeded(const PerlRun& run);

// Succeeded, and printed nothing either: what the writing modes do.
::testing::AssertionResult SucceededSilently(const PerlRun& run);

// The standard output of a run that must succeed; a failed run is a test failure.
std::string OutputOf(const PerlRun& run);

// A table as xbase_check.pl dump reads it: "version V count N", "fields NAME:C:20:0,...", then
// one line a record, the deleted flag first and the fields after, separated by "|" (texts in
// the table's code page, "U" for an undefined memo). Split at every line end.
std::vector<std::string> XBaseDumpLines(const std::string& dbf);

// That dump as its fields line ("fields NAME:C:20:0,...") and its records, one
// "deleted|field|..." each: a memo text keeps its own line ends, since a record starts only
// where a line starts with "0|" or "1|".
struct XBaseTable {
    std::string fields;
    std::vector<std::string> records;
};
XBaseTable XBaseRead(const std::string& dbf);

} // namespace qm::test
