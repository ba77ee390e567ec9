// The documents directory at start-up: usable or refused with one line, and one game at a time.
#include "engine/documents_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Tries the start-up check and the directory lock on a real temporary directory, which SetUp makes
// anew for each test and TearDown deletes. The tests build usable and unusable paths below it and
// pass them to the engine. Both engine calls explain a refusal through the caller's error string,
// so the wording is checked as well as the result.
class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quibbly_docs_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(DocumentsTest, AMissingDirectoryIsMadeOwnerOnlyAndUnusableOnesAreRefusedInOneLine) {
    std::string error;
    const fs::path fresh = dir / "a" / "b";
    ASSERT_TRUE(engine::prepareDocumentsDir(fresh.string(), error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // The mask drops the file type bits, so a directory's 040700 compares as 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(fresh)) << "the write check leaves nothing behind";

    std::ofstream(dir / "file") << "x";
    struct Case {
        fs::path path;
        const char* says;
    };
    std::vector<Case> cases{{dir / "file", "is not a directory"}, {dir / "file" / "sub", "is not a directory"}};
    // Root writes into any directory; a read-only one refuses everyone else.
    if (::geteuid() != 0) {
        fs::create_directory(dir / "ro");
        fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({dir / "ro", "is not writable"});
        // The parent has no write permission, so the new directory cannot be made in it: a failure
        // one step earlier than the write check on ro itself.
        cases.push_back({dir / "ro" / "new", "cannot create"});
    }
    for (const auto& c : cases) {
        error.clear();
        EXPECT_FALSE(engine::prepareDocumentsDir(c.path.string(), error)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // TearDown gives permissions back to dir alone, so ro gets its own back here.
    if (::geteuid() != 0) fs::permissions(dir / "ro", fs::perms::owner_all);
}

TEST_F(DocumentsTest, ASecondLockOnTheSameDirectoryIsRefusedUntilTheFirstIsGone) {
    std::string error;
    auto first = engine::DocumentsLock::acquire(dir.string(), error);
    ASSERT_TRUE(first) << error;
    // A second open of the lock file is what a second process does: flock refuses it.
    auto second = engine::DocumentsLock::acquire(dir.string(), error);
    EXPECT_FALSE(second);
    // Both locks are asked for by this one process, so the holder named in the message is the
    // test's own process number.
    EXPECT_NE(error.find("another copy of Quibbly (process " + std::to_string(::getpid()) + ")"), std::string::npos)
        << error;
    EXPECT_NE(error.find(dir.string()), std::string::npos);
    first.reset();
    error.clear();
    auto third = engine::DocumentsLock::acquire(dir.string(), error);
    EXPECT_TRUE(third) << error;
}

}  // namespace
