// The desktop sandbox's analytics file: owner-only, bounded, and never a way to write
// through a link or to hang on a FIFO.
#include "platform/analytics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/test_engine.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

TEST(SandboxAnalyticsFile, IsOwnerOnlyAndRotatesAtItsSize) {
    engine::TestEngine te;
    const std::string log = te.documentsDir() + "/analytics.log";
    std::ofstream(log) << "{\"old\":true}\n";
    ::chmod(log.c_str(), 0644);  // as an earlier version left it

    const size_t limit = 200;
    quibbly::SandboxAnalyticsFile file(te.engine().files(), limit);
    file.append(nlohmann::json{{"n", 0}});
    EXPECT_EQ(modeOf(log), 0600u);
    EXPECT_EQ(readAll(log), "{\"old\":true}\n{\"n\":0}\n");

    for (int i = 1; i <= 40; ++i) file.append(nlohmann::json{{"n", i}});
    EXPECT_LE(fs::file_size(log), limit);
    EXPECT_LE(fs::file_size(log + ".1"), limit);
    EXPECT_EQ(modeOf(log), 0600u);
    EXPECT_EQ(modeOf(log + ".1"), 0600u);
    // The newest line is last in the current file; the older file holds the lines just before.
    const std::string now = readAll(log), before = readAll(log + ".1");
    EXPECT_EQ(now.substr(now.size() - 9), "{\"n\":40}\n");
    EXPECT_NE(before.find("{\"n\":"), std::string::npos);
    EXPECT_FALSE(fs::exists(log + ".2"));
    // The real limit.
    EXPECT_EQ(quibbly::SandboxAnalyticsFile::kRotateBytes, 1024u * 1024u);
}

TEST(SandboxAnalyticsFile, NeverWritesThroughALinkNorWaitsOnAFifo) {
    engine::TestEngine te;
    const std::string log = te.documentsDir() + "/analytics.log";
    const fs::path outside = fs::path(te.documentsDir()).parent_path() / "analytics-outside-robust.txt";
    std::ofstream(outside) << "untouched";
    fs::create_symlink(outside, log);
    quibbly::SandboxAnalyticsFile file(te.engine().files());
    file.append(nlohmann::json{{"n", 1}});
    EXPECT_EQ(readAll(outside.string()), "untouched");
    fs::remove(log);
    fs::remove(outside);
    // With no reader, a FIFO cannot take a line; the append returns at once.
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    file.append(nlohmann::json{{"n", 2}});
    EXPECT_TRUE(fs::is_fifo(log));
}

}  // namespace
