#pragma once
// Perl's XBase module as the second opinion on our tables: the check scripts beside the table
// tests (xbase_check.pl for tables, mdx_check.pl for production indexes) run as processes of
// their own, without a shell, with what they print and how they ended. Free of the test
// framework, so a benchmark can read its tables back the same way.
#include <string>
#include <vector>

namespace qm::test {

// How one run of a check script ended.
struct PerlRun {
    std::vector<std::string> command; // what ran, for failure messages
    int exitCode = -1;                // -1 when it did not start or a signal ended it
    std::string out;                  // standard output, raw bytes
    std::string err;                  // standard error
};

// xbase_check.pl with its arguments: a mode ("dump", "write", "delete", ...) and a table.
PerlRun RunXBase(const std::vector<std::string>& args);
// mdx_check.pl with its arguments: "tags FILE" or "walk FILE TAG".
PerlRun RunXBaseIndex(const std::vector<std::string>& args);

} // namespace qm::test
