// The documents and resources directories.
#include "engine/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::BaseDir;
using engine::Files;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("quibbly_files_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    static unsigned modeOf(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }
    fs::path root;
};

TEST_F(FilesTest, DocumentsDirectoryAndItsParentsAreCreatedOwnerOnly) {
    ::umask(022);
    fs::path docs = root / "share" / "quibbly";
    Files files(docs.string(), (root / "assets").string());
    ASSERT_TRUE(fs::is_directory(docs));
    EXPECT_EQ(modeOf(docs), 0700u);
    EXPECT_EQ(modeOf(root / "share"), 0700u);
    EXPECT_EQ(files.pathForFile("lie.txt", BaseDir::documents), (docs / "lie.txt").string());
    EXPECT_EQ(files.pathForFile("images/heart.png"), (root / "assets" / "images" / "heart.png").string());
    EXPECT_EQ(files.pathForFile("images/heart.png", BaseDir::resources), files.pathForFile("images/heart.png"));
}

TEST_F(FilesTest, ExistingDocumentsDirectoryKeepsItsMode) {
    fs::path docs = root / "mine";
    fs::create_directories(docs);
    ::chmod(docs.c_str(), 0755);
    Files files(docs.string(), "");
    EXPECT_EQ(modeOf(docs), 0755u);
}

TEST_F(FilesTest, WholeFilesRoundTripAndMissingOrDirectoryReadsGiveNothing) {
    Files files((root / "docs").string(), "");
    std::string path = files.pathForFile("settings.txt", BaseDir::documents);
    std::string data = std::string("{\"t\":1}\n\0binary\xff", 16);
    ASSERT_TRUE(files.writeFile(path, data));
    EXPECT_TRUE(files.exists(path));
    EXPECT_EQ(files.readFile(path), data);
    ASSERT_TRUE(files.writeFile(path, "short"));  // truncates
    EXPECT_EQ(files.readFile(path), "short");
    ASSERT_TRUE(files.writeFile(path, ""));
    EXPECT_EQ(files.readFile(path), std::optional<std::string>(""));

    EXPECT_EQ(files.readFile(files.pathForFile("missing.txt", BaseDir::documents)), std::nullopt);
    EXPECT_EQ(files.readFile(files.documentsDir()), std::nullopt);
    EXPECT_FALSE(files.exists(files.pathForFile("missing.txt", BaseDir::documents)));
    EXPECT_FALSE(files.writeFile((root / "docs" / "no-dir" / "x.txt").string(), "x"));
    EXPECT_FALSE(files.writeFile(files.documentsDir(), "x"));
}

// Records and logs kept outside the save files (a sandbox session with its token, the
// sandboxes' logs): owner-only, and whatever was planted at their names (a link to a file
// elsewhere, a FIFO, a directory) neither redirects the write nor holds it up.
TEST_F(FilesTest, PrivateFilesNeverFollowALinkNorWaitOnAFifo) {
    ::umask(022);
    const fs::path docs = root / "docs", outside = root / "outside.txt";
    Files files(docs.string(), "");
    struct Case {
        const char* planted;
        bool written;  // a directory at the name is not replaced
    };
    for (const Case& c : {Case{"nothing", true}, Case{"link", true}, Case{"link at the temporary name", true},
                          Case{"fifo", true}, Case{"directory", false}}) {
        SCOPED_TRACE(c.planted);
        std::ofstream(outside, std::ios::trunc) << "outside";
        const std::string whole = (docs / "session.txt").string(), log = (docs / "some.log").string();
        for (const auto& p : {whole, log, whole + "~new"}) fs::remove_all(p);
        const std::string planted = c.planted;
        for (const auto& p : {whole, log}) {
            if (planted == "link") fs::create_symlink(outside, p);
            if (planted == "fifo") {
                ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
            }
            if (planted == "directory") fs::create_directory(p);
        }
        if (planted == "link at the temporary name") fs::create_symlink(outside, whole + "~new");

        EXPECT_EQ(Files::writePrivateFile(whole, "{\"token\":1}"), c.written);
        // A link, a FIFO or a directory at a log's name is no log: nothing is written there,
        // nothing waits.
        const bool logged = Files::appendPrivateFile(log, "line\n", 1024);
        EXPECT_EQ(logged, planted == "nothing" || planted == "link at the temporary name");
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
        if (c.written) {
            EXPECT_FALSE(fs::is_symlink(whole));
            EXPECT_EQ(files.readFile(whole), "{\"token\":1}");
            EXPECT_EQ(modeOf(whole), 0600u);
            EXPECT_FALSE(fs::exists(fs::symlink_status(whole + "~new")));
        }
        if (logged) {
            EXPECT_EQ(modeOf(log), 0600u);
        }
    }
}

TEST_F(FilesTest, APrivateLogIsRotatedWhenALineWouldTakeItPastItsSize) {
    Files files((root / "docs").string(), "");
    const std::string log = files.pathForFile("some.log", BaseDir::documents);
    const std::string line(40, 'x');
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Files::appendPrivateFile(log, line + "\n", 100));
    // 2 lines of 41 bytes fit in 100; the third starts a new log, as does the fifth.
    EXPECT_EQ(files.readFile(log)->size(), 41u);
    EXPECT_EQ(files.readFile(log + ".1")->size(), 82u);
    EXPECT_FALSE(fs::exists(log + ".2"));
}

TEST_F(FilesTest, ResourcesAreFoundBesideOrAboveTheExecutable) {
    struct Case {
        const char* exeDir;  // relative to a tree whose top holds assets/
        bool found;
    };
    const Case cases[] = {
        {"", true}, {"build", true}, {"build/release", true}, {"build/a/b", true}, {"build/a/b/c", false},
    };
    fs::create_directories(root / "assets");
    for (const auto& c : cases) {
        fs::path exeDir = root / c.exeDir;
        fs::create_directories(exeDir);
        std::string exe = (exeDir / "quibbly").string();
        std::string found = Files::findResourcesDir(exe, "");
        if (c.found) {
            EXPECT_EQ(fs::path(found), root / "assets") << c.exeDir;
        } else {
            // Four levels is too far for a build tree; a directory further up could still
            // hold an unrelated assets/, so only this tree's is ruled out.
            EXPECT_NE(fs::path(found), root / "assets") << c.exeDir;
        }
    }
    // An override is taken as it is, and only when it exists.
    fs::create_directories(root / "elsewhere");
    EXPECT_EQ(Files::findResourcesDir((root / "quibbly").string(), (root / "elsewhere").string()),
              (root / "elsewhere").string());
    EXPECT_EQ(Files::findResourcesDir((root / "quibbly").string(), (root / "nope").string()), "");
}

TEST(DefaultDocumentsDirTest, FollowsXdgDataHomeElseHome) {
    std::optional<std::string> oldXdg, oldHome;
    if (const char* v = std::getenv("XDG_DATA_HOME")) oldXdg = v;
    if (const char* v = std::getenv("HOME")) oldHome = v;

    ::setenv("XDG_DATA_HOME", "/data/user", 1);
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(Files::defaultDocumentsDir(), "/data/user/quibbly");
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(Files::defaultDocumentsDir(), "/home/player/.local/share/quibbly");
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);  // invalid by the base-directory rules
    EXPECT_EQ(Files::defaultDocumentsDir(), "/home/player/.local/share/quibbly");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Files::defaultDocumentsDir(), "/home/player/.local/share/quibbly");

    if (oldXdg) ::setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
    if (oldHome)
        ::setenv("HOME", oldHome->c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
