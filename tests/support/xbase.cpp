#include "xbase.h"

namespace qm::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

::testing::AssertionResult Succeeded(const PerlRun& run) {
    if (run.exitCode == 0 && run.err.empty()) return ::testing::AssertionSuccess();
    std::string command;
    for (const std::string& word : run.command) command += (command.empty() ? "" : " ") + word;
    auto failure = ::testing::AssertionFailure() << command;
    if (run.exitCode < 0)
        failure << " did not run to its end";
    else
        failure << " exited " << run.exitCode;
    return failure << "; standard error:\n" << run.err;
}

::testing::AssertionResult SucceededSilently(const PerlRun& run) {
    ::testing::AssertionResult succeeded = Succeeded(run);
    if (!succeeded || run.out.empty()) return succeeded;
    return ::testing::AssertionFailure() << "perl printed what it should not:\n" << run.out;
}

std::string OutputOf(const PerlRun& run) {
    EXPECT_TRUE(Succeeded(run));
    return run.out;
}

std::vector<std::string> XBaseDumpLines(const std::string& dbf) {
    return Lines(OutputOf(RunXBase({"dump", dbf})));
}

XBaseTable XBaseRead(const std::string& dbf) {
    const std::string out = OutputOf(RunXBase({"dump", dbf}));
    XBaseTable table;
    const size_t fieldsStart = out.find('\n');
    if (fieldsStart == std::string::npos) return table;
    const size_t fieldsEnd = out.find('\n', fieldsStart + 1);
    table.fields =
        out.substr(fieldsStart + 1, fieldsEnd == std::string::npos ? std::string::npos
                                                                   : fieldsEnd - fieldsStart - 1);
    if (fieldsEnd == std::string::npos) return table;
    // A record ends at the line end after which the next record's deleted flag stands.
    const auto startsRecord = [&out](size_t at) {
        return at + 1 < out.size() && (out[at] == '0' || out[at] == '1') && out[at + 1] == '|';
    };
    size_t start = fieldsEnd + 1;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        while (end != std::string::npos && end + 1 < out.size() && !startsRecord(end + 1))
            end = out.find('\n', end + 1);
        if (end == std::string::npos) end = out.size();
        table.records.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return table;
}

} // namespace qm::test
