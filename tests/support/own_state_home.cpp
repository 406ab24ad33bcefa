// Gives every test its own $XDG_STATE_HOME, so the record of handed-out serials one test leaves
// never moves the numbers of the next, and no test touches the record of the user running them.
// Linked as an object into every test program; the processes a test starts inherit the folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class OwnStateHome : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        Remove();
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-state-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        setenv("XDG_STATE_HOME", folder_.c_str(), 1);
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { Remove(); }

private:
    void Remove() {
        if (folder_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
    std::string folder_;
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnStateHome);
    return true;
}();

} // namespace
