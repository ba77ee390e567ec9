#include "kit/saver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <random>

#include "engine/json_util.h"
#include "support/test_engine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class SaverTest : public ::testing::Test {
protected:
    engine::TestEngine te;
    kit::Saver saver{te.engine()};

    std::string path(const std::string& name) { return te.documentsDir() + "/" + name; }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(te.documentsDir())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    void clearDocuments() {
        for (auto& e : fs::directory_iterator(te.documentsDir())) fs::remove_all(e.path());
    }
    size_t saverLines() {
        size_t n = 0;
        for (const auto& l : te.engine().console().lines())
            if (l.rfind("saver:", 0) == 0) ++n;
        return n;
    }
};

const json kRecord = {{"identifiedLies", {"638.55618134518", "12.5"}},
                      {"numberCelebLiesIdentified", 2},
                      {"nested", {{"list", {1, 2.5, true, false, "x"}}, {"empty", json::object()}}},
                      {"text", "\xC3\xBC and \"quotes\""}};

TEST_F(SaverTest, WritesTheDataFileAndItsDigestInTheStatedForm) {
    saver.Save(kRecord, "lie.txt");
    const std::string text = read("lie.txt");
    EXPECT_EQ(text, engine::toJson(kRecord));
    EXPECT_EQ(read("__lie.txt"), engine::md5Hex(std::string("QBL") + text + "YQZ"));
    EXPECT_EQ(read("__lie.txt").size(), 32u);
    EXPECT_EQ(files(), (std::vector<std::string>{"__lie.txt", "lie.txt"}));  // no temporary files left
    EXPECT_EQ(saver.Load("lie.txt"), kRecord);
}

TEST_F(SaverTest, LoadsAPairWrittenInPlaceByTheEarlierForm) {
    const std::string text = R"({"a":1,"b":[true,"x"]})";
    write("old.txt", text);
    write("__old.txt", kit::Saver::digestOf(text));
    EXPECT_EQ(saver.Load("old.txt"), json::parse(text));
}

TEST_F(SaverTest, MissingOrMismatchedPairsLoadAsNothing) {
    EXPECT_EQ(saver.Load("never.txt"), std::nullopt);

    saver.Save(kRecord, "a.txt");
    fs::remove(path("__a.txt"));
    EXPECT_EQ(saver.Load("a.txt"), std::nullopt);  // valid JSON without its digest

    saver.Save(kRecord, "b.txt");
    fs::remove(path("b.txt"));
    EXPECT_EQ(saver.Load("b.txt"), std::nullopt);  // digest without its data
    EXPECT_TRUE(fs::exists(path("__b.txt")));      // nothing is deleted on load
}

TEST_F(SaverTest, EditedFilesLoadAsNothingAndStayAsTheyAre) {
    saver.Save(kRecord, "s.txt");
    const std::string text = read("s.txt");
    const std::string digest = read("__s.txt");
    std::string upper = digest;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Edit {
        const char* what;
        std::string data, digest;
    };
    std::string changed = text;
    changed[changed.size() / 2] ^= 0x01;
    const Edit edits[] = {
        {"trailing newline in data", text + "\n", digest},
        {"byte removed", text.substr(0, text.size() - 1), digest},
        {"byte added in front", " " + text, digest},
        {"byte changed", changed, digest},
        {"trailing newline in digest", text, digest + "\n"},
        {"upper-case digest", text, upper},
        {"digest of the text without framing", text, engine::md5Hex(text)},
        {"empty digest", text, ""},
    };
    for (const auto& e : edits) {
        write("s.txt", e.data);
        write("__s.txt", e.digest);
        EXPECT_EQ(saver.Load("s.txt"), std::nullopt) << e.what;
        EXPECT_EQ(read("s.txt"), e.data) << e.what;
        EXPECT_EQ(read("__s.txt"), e.digest) << e.what;
    }
}

TEST_F(SaverTest, SkipDigestLeavesTheOldDigestInPlace) {
    saver.Save(json{{"v", 1}}, "x.txt");
    const std::string oldDigest = read("__x.txt");
    saver.Save(json{{"v", 2}}, "x.txt", true);
    EXPECT_EQ(read("__x.txt"), oldDigest);
    EXPECT_EQ(saver.Load("x.txt"), std::nullopt);
    EXPECT_EQ(saver.Load("x.txt", true), (json{{"v", 2}}));
    // Without any digest at all.
    saver.Save(json::array({1, 2}), "plain.txt", true);
    EXPECT_FALSE(fs::exists(path("__plain.txt")));
    EXPECT_EQ(saver.Load("plain.txt", true), json::array({1, 2}));
}

TEST_F(SaverTest, TheLastSaveWinsAndValuesRoundTrip) {
    saver.Save(json{{"n", 1}}, "q.txt");
    saver.Save(kRecord, "q.txt");
    auto loaded = saver.Load("q.txt");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, kRecord);
    EXPECT_EQ((*loaded)["nested"]["list"][1].get<double>(), 2.5);
    EXPECT_TRUE((*loaded)["numberCelebLiesIdentified"].is_number_integer());
}

TEST_F(SaverTest, ASaveOfWhatThePairHoldsWritesNothingAgain) {
    auto inode = [&](const std::string& name) {
        struct stat st {};
        return ::lstat(path(name).c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    saver.Save(kRecord, "r.txt");
    saver.Save(json::array({1, 2}), "plain.txt", true);
    const ino_t data = inode("r.txt"), digest = inode("__r.txt"), plain = inode("plain.txt");
    // The same record again, and the record as Load gives it back.
    saver.Save(kRecord, "r.txt");
    saver.Save(*saver.Load("r.txt"), "r.txt");
    saver.Save(json::array({1, 2}), "plain.txt", true);
    EXPECT_EQ(inode("r.txt"), data);
    EXPECT_EQ(inode("__r.txt"), digest);
    EXPECT_EQ(inode("plain.txt"), plain);
    EXPECT_EQ(saver.Load("r.txt"), kRecord);
    // What an interrupted save left under the temporary names goes, as after a write.
    write("r.txt~new", "{\"half");
    write("__r.txt~new", "0123");
    saver.Save(kRecord, "r.txt");
    EXPECT_EQ(files(), (std::vector<std::string>{"__r.txt", "plain.txt", "r.txt"}));
    EXPECT_EQ(inode("r.txt"), data);

    // Anything else on disk, and another record, is written as always.
    json other = kRecord;
    other["numberCelebLiesIdentified"] = 3;
    struct Case {
        const char* what;
        std::function<void()> change;
        json saved;
    };
    const Case cases[] = {
        {"another record", [] {}, other},
        {"the data file gone", [&] { fs::remove(path("r.txt")); }, kRecord},
        {"the digest file gone", [&] { fs::remove(path("__r.txt")); }, kRecord},
        {"the digest file edited", [&] { write("__r.txt", engine::md5Hex(read("r.txt"))); }, kRecord},
        {"the data file a link to a copy",
         [&] {
             fs::rename(path("r.txt"), path("copy.txt"));
             fs::create_symlink(path("copy.txt"), path("r.txt"));
         },
         kRecord},
        {"the data file with a second name", [&] { fs::create_hard_link(path("r.txt"), path("second.txt")); }, kRecord},
    };
    for (const auto& c : cases) {
        clearDocuments();
        saver.Save(kRecord, "r.txt");
        c.change();
        const ino_t before = inode("r.txt");  // 0 when gone
        saver.Save(c.saved, "r.txt");
        struct stat st {};
        ASSERT_EQ(::lstat(path("r.txt").c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << c.what;
        EXPECT_NE(st.st_ino, before) << c.what;
        EXPECT_EQ(saver.Load("r.txt"), c.saved) << c.what;
    }
}

TEST_F(SaverTest, OtherBaseDirectories) {
    saver.Save(json{{"t", 1}}, "tmp_saver_test.txt", false, engine::BaseDir::temporary);
    EXPECT_EQ(saver.Load("tmp_saver_test.txt", false, engine::BaseDir::temporary), (json{{"t", 1}}));
    EXPECT_EQ(saver.Load("tmp_saver_test.txt"), std::nullopt);  // not in the documents directory
    const std::string p = te.engine().files().pathForFile("tmp_saver_test.txt", engine::BaseDir::temporary);
    fs::remove(p);
    fs::remove(te.engine().files().pathForFile("__tmp_saver_test.txt", engine::BaseDir::temporary));
}

TEST_F(SaverTest, DamagedFilesOfEveryKindLoadAsNothing) {
    saver.Save(kRecord, "d.txt");
    const std::string text = read("d.txt");
    const std::string digest = read("__d.txt");

    // Truncated at every byte, with the digest of the whole.
    for (size_t n = 0; n < text.size(); ++n) {
        write("d.txt", text.substr(0, n));
        EXPECT_EQ(saver.Load("d.txt"), std::nullopt) << n;
    }
    // Random bytes, with and without a matching digest (the latter must still not be JSON).
    std::mt19937 gen(11);
    for (int round = 0; round < 50; ++round) {
        std::string junk(static_cast<size_t>(gen() % 200), '\0');
        for (auto& c : junk) c = static_cast<char>(gen());
        write("d.txt", junk);
        write("__d.txt", digest);
        EXPECT_EQ(saver.Load("d.txt"), std::nullopt);
        write("__d.txt", kit::Saver::digestOf(junk));
        auto parsed = engine::parseJson(junk);
        EXPECT_EQ(saver.Load("d.txt"), parsed);
    }
    // Invalid UTF-8 inside a JSON text, even with a matching digest.
    const std::string badUtf8 = "{\"name\":\"\xC3\x28\xFF\"}";
    write("d.txt", badUtf8);
    write("__d.txt", kit::Saver::digestOf(badUtf8));
    EXPECT_EQ(saver.Load("d.txt"), std::nullopt);
    EXPECT_EQ(saver.Load("d.txt", true), std::nullopt);
    // Empty files.
    write("d.txt", "");
    write("__d.txt", kit::Saver::digestOf(""));
    EXPECT_EQ(saver.Load("d.txt"), std::nullopt);
    // A directory where the data file or the digest should be.
    fs::remove(path("d.txt"));
    fs::create_directory(path("d.txt"));
    EXPECT_EQ(saver.Load("d.txt"), std::nullopt);
    EXPECT_EQ(saver.Load("d.txt", true), std::nullopt);
    fs::remove(path("d.txt"));
    write("d.txt", text);
    fs::remove(path("__d.txt"));
    fs::create_directory(path("__d.txt"));
    EXPECT_EQ(saver.Load("d.txt"), std::nullopt);
    fs::remove(path("__d.txt"));
    // A very large (sparse) file is not read at all.
    write("__d.txt", digest);
    ASSERT_EQ(::truncate(path("d.txt").c_str(), 3ll * 1024 * 1024 * 1024), 0);
    EXPECT_EQ(saver.Load("d.txt"), std::nullopt);
    EXPECT_EQ(saver.Load("d.txt", true), std::nullopt);
    fs::remove(path("d.txt"));
}

TEST_F(SaverTest, FileNamesWithADirectoryPartAreRefused) {
    for (const char* bad : {"../escape.txt", "sub/x.txt", "", "..", "/etc/x"}) {
        saver.Save(json{{"x", 1}}, bad);
        EXPECT_EQ(saver.Load(bad), std::nullopt) << bad;
    }
    EXPECT_FALSE(fs::exists(fs::path(te.documentsDir()).parent_path() / "escape.txt"));
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(saverLines(), 5u);
}

// ---- Crashes and failures, through the file layer -------------------------------------------

// Stands in for the disk while a process dies at one step of Save: the step at crashAt does
// not happen (a write leaves half its bytes, as a torn write would), and nothing after it
// reaches the disk.
class CrashingFileSystem : public kit::SaveFileSystem {
public:
    explicit CrashingFileSystem(int crashAt) : m_crashAt(crashAt) {}
    std::optional<std::string> readFile(const std::string& p, size_t max) override { return m_real->readFile(p, max); }
    bool writeFileDurably(const std::string& p, const std::string& data) override {
        if (step()) return m_real->writeFileDurably(p, data);
        if (m_justDied) m_real->writeFileDurably(p, data.substr(0, data.size() / 2));
        return true;
    }
    bool rename(const std::string& a, const std::string& b) override { return step() ? m_real->rename(a, b) : true; }
    bool remove(const std::string& p) override { return step() ? m_real->remove(p) : true; }
    bool syncDirectory(const std::string& d) override { return step() ? m_real->syncDirectory(d) : true; }
    int steps() const { return m_steps; }

private:
    // True when the step reaches the disk.
    bool step() {
        m_justDied = false;
        if (m_dead) return false;
        if (m_steps++ == m_crashAt) {
            m_dead = m_justDied = true;
            return false;
        }
        return true;
    }
    std::shared_ptr<kit::SaveFileSystem> m_real = kit::makePosixSaveFileSystem();
    int m_crashAt;
    int m_steps = 0;
    bool m_dead = false, m_justDied = false;
};

int stepsOfOneSave(engine::Engine& eng, const json& data, const std::string& name) {
    auto counting = std::make_shared<CrashingFileSystem>(-1);
    kit::Saver(eng, counting).Save(data, name);
    return counting->steps();
}

TEST_F(SaverTest, ACrashAtAnyStepOfSaveLeavesTheOldOrTheNewRecord) {
    const json a = {{"lives", 7}, {"identified", {"1", "2"}}};
    const json b = {{"lives", 6}, {"identified", {"1", "2", "3"}}};
    const json c = {{"lives", 5}};
    saver.Save(a, "heart.txt");
    const int steps = stepsOfOneSave(te.engine(), b, "heart.txt");
    ASSERT_GE(steps, 4);  // two writes and two renames at least
    int sawOld = 0, sawNew = 0;
    for (int crash = 0; crash <= steps; ++crash) {
        clearDocuments();
        saver.Save(a, "heart.txt");
        kit::Saver(te.engine(), std::make_shared<CrashingFileSystem>(crash)).Save(b, "heart.txt");
        std::optional<json> after = saver.Load("heart.txt");
        ASSERT_TRUE(after) << "crash at step " << crash;
        ASSERT_TRUE(*after == a || *after == b) << "crash at step " << crash;
        (*after == a ? sawOld : sawNew)++;
        EXPECT_EQ(saver.Load("heart.txt"), after) << "loads the same again, crash at " << crash;

        // A second Save that also stops at any step keeps what the first crash left, or its own.
        for (int crash2 = 0; crash2 <= steps + 2; ++crash2) {
            clearDocuments();
            saver.Save(a, "heart.txt");
            kit::Saver(te.engine(), std::make_shared<CrashingFileSystem>(crash)).Save(b, "heart.txt");
            kit::Saver(te.engine(), std::make_shared<CrashingFileSystem>(crash2)).Save(c, "heart.txt");
            std::optional<json> last = saver.Load("heart.txt");
            ASSERT_TRUE(last) << crash << "/" << crash2;
            EXPECT_TRUE(*last == *after || *last == c) << crash << "/" << crash2;
        }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

TEST_F(SaverTest, ACrashDuringTheFirstSaveLeavesNothingOrTheRecord) {
    const json b = {{"v", 1}};
    const int steps = stepsOfOneSave(te.engine(), b, "first.txt");
    clearDocuments();
    for (int crash = 0; crash <= steps; ++crash) {
        clearDocuments();
        kit::Saver(te.engine(), std::make_shared<CrashingFileSystem>(crash)).Save(b, "first.txt");
        std::optional<json> after = saver.Load("first.txt");
        EXPECT_TRUE(!after || *after == b) << crash;
        // The owner's next Save always leaves a good pair.
        saver.Save(json{{"v", 2}}, "first.txt");
        EXPECT_EQ(saver.Load("first.txt"), (json{{"v", 2}})) << crash;
        EXPECT_EQ(files(), (std::vector<std::string>{"__first.txt", "first.txt"})) << crash;
    }
}

TEST_F(SaverTest, LoadFinishesAPairThatACrashLeftHalfInPlace) {
    const json a = {{"v", "old"}}, b = {{"v", "new"}};
    const std::string ta = engine::toJson(a), tb = engine::toJson(b);
    write("h.txt", tb);                              // the new data is in place
    write("__h.txt", kit::Saver::digestOf(ta));      // beside the old digest
    write("__h.txt~new", kit::Saver::digestOf(tb));  // the new digest was not yet renamed
    EXPECT_EQ(saver.Load("h.txt"), b);
    EXPECT_EQ(read("__h.txt"), kit::Saver::digestOf(tb));
    EXPECT_EQ(files(), (std::vector<std::string>{"__h.txt", "h.txt"}));

    // A temporary digest that matches nothing is no record: left alone, no load.
    write("g.txt", "{\"edited\":1}");
    write("__g.txt", kit::Saver::digestOf(ta));
    write("__g.txt~new", kit::Saver::digestOf(tb));
    EXPECT_EQ(saver.Load("g.txt"), std::nullopt);
    EXPECT_EQ(read("__g.txt"), kit::Saver::digestOf(ta));
}

// A disk that refuses one kind of step.
class FailingFileSystem : public kit::SaveFileSystem {
public:
    explicit FailingFileSystem(int failAt) : m_failAt(failAt) {}
    std::optional<std::string> readFile(const std::string& p, size_t max) override { return m_real->readFile(p, max); }
    bool writeFileDurably(const std::string& p, const std::string& data) override {
        if (fails()) {
            m_real->writeFileDurably(p, data.substr(0, data.size() / 3));  // the disk filled up midway
            errno = ENOSPC;
            return false;
        }
        return m_real->writeFileDurably(p, data);
    }
    bool rename(const std::string& a, const std::string& b) override {
        if (fails()) {
            errno = EIO;
            return false;
        }
        return m_real->rename(a, b);
    }
    bool remove(const std::string& p) override { return m_real->remove(p); }
    bool syncDirectory(const std::string& d) override { return m_real->syncDirectory(d); }

private:
    bool fails() { return m_count++ == m_failAt; }
    std::shared_ptr<kit::SaveFileSystem> m_real = kit::makePosixSaveFileSystem();
    int m_failAt;
    int m_count = 0;
};

TEST_F(SaverTest, AFailedSaveKeepsTheOldPairLeavesNoTemporaryFilesAndSaysSoOnce) {
    const json a = {{"v", "old"}}, b = {{"v", "new"}};
    // Steps that can fail: write data, write digest, rename data (the last rename has its
    // own test below).
    for (int failAt = 0; failAt < 3; ++failAt) {
        clearDocuments();
        te.engine().console().clear();
        saver.Save(a, "f.txt");
        const std::string oldData = read("f.txt"), oldDigest = read("__f.txt");
        kit::Saver(te.engine(), std::make_shared<FailingFileSystem>(failAt)).Save(b, "f.txt");
        EXPECT_EQ(read("f.txt"), oldData) << failAt;
        EXPECT_EQ(read("__f.txt"), oldDigest) << failAt;
        EXPECT_EQ(files(), (std::vector<std::string>{"__f.txt", "f.txt"})) << failAt;
        EXPECT_EQ(saverLines(), 1u) << failAt;
        EXPECT_EQ(saver.Load("f.txt"), a) << failAt;
    }
}

TEST_F(SaverTest, ADigestThatCannotBeRenamedIsWrittenInPlace) {
    saver.Save(json{{"v", 1}}, "r.txt");
    kit::Saver(te.engine(), std::make_shared<FailingFileSystem>(3)).Save(json{{"v", 2}}, "r.txt");
    EXPECT_EQ(saver.Load("r.txt"), (json{{"v", 2}}));
    EXPECT_EQ(files(), (std::vector<std::string>{"__r.txt", "r.txt"}));
}

// Something that cannot be removed at a save's name or at one of its temporary names would
// fail every later save of that record: it is moved aside, kept whole, and the save goes on.
TEST_F(SaverTest, ADirectoryAtASaveNameOrTemporaryNameIsMovedAsideAndTheSaveGoesOn) {
    for (const std::string blocked : {"dir.txt", "dir.txt~new", "__dir.txt~new", "__dir.txt"}) {
        clearDocuments();
        te.engine().console().clear();
        fs::create_directory(path(blocked));
        write(blocked + "/keep", "player's");
        saver.Save(json{{"v", 1}}, "dir.txt");
        saver.Save(json{{"v", 2}}, "dir.txt");
        EXPECT_EQ(saver.Load("dir.txt"), (json{{"v", 2}})) << blocked;
        EXPECT_EQ(saverLines(), 0u) << blocked;
        EXPECT_EQ(read(blocked + "~moved-aside-1/keep"), "player's") << blocked;
        std::vector<std::string> expected{"__dir.txt", blocked + "~moved-aside-1", "dir.txt"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files(), expected) << blocked;
    }
}

// A symbolic link planted at a temporary name must not carry the save's bytes out of the
// documents directory, nor become the save file.
TEST_F(SaverTest, ALinkAtATemporaryNameIsNotFollowed) {
    const fs::path outside = fs::path(te.documentsDir()).parent_path() / "outside-robust.txt";
    for (const std::string temp : {"s.txt~new", "__s.txt~new"}) {
        clearDocuments();
        std::ofstream(outside, std::ios::trunc) << "untouched";
        fs::create_symlink(outside, path(temp));
        saver.Save(json{{"v", 3}}, "s.txt");
        saver.flush();
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched") << temp;
        EXPECT_FALSE(fs::is_symlink(path("s.txt"))) << temp;
        EXPECT_FALSE(fs::is_symlink(path("__s.txt"))) << temp;
        EXPECT_EQ(saver.Load("s.txt"), (json{{"v", 3}})) << temp;
    }
    fs::remove(outside);
}

// A FIFO (or a device) at a save's name is no record; opening it for reading must not wait
// for a writer that never comes.
TEST_F(SaverTest, AFifoAtASaveNameLoadsAsNothingWithoutWaiting) {
    for (const std::string fifo : {"q.txt", "__q.txt", "__q.txt~new"}) {
        clearDocuments();
        saver.Save(json{{"v", 1}}, "q.txt");
        saver.flush();
        fs::remove(path(fifo));
        ASSERT_EQ(::mkfifo(path(fifo).c_str(), 0600), 0);
        auto load = std::async(std::launch::async, [&] { return saver.Load("q.txt"); });
        // Not a measure of speed: a Load that blocks never returns, so after a generous while
        // the test opens the other end to set it free and fails.
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "Load blocked on a FIFO at " << fifo;
            int fd = ::open(path(fifo).c_str(), O_WRONLY);
            if (fd >= 0) ::close(fd);
        }
        auto loaded = load.get();
        if (fifo == "__q.txt~new") {
            EXPECT_EQ(loaded, (json{{"v", 1}}));  // only a pending temporary digest: the pair stands
        } else {
            EXPECT_EQ(loaded, std::nullopt) << fifo;
        }
    }
}

TEST_F(SaverTest, AMissingDirectoryFailsTheSaveCleanly) {
    const std::string gone = te.documentsDir() + "/gone";
    engine::TestEngineOptions o;
    o.documentsDir = gone;
    engine::TestEngine other(o);
    fs::remove_all(gone);  // the documents directory vanished after start
    kit::Saver s(other.engine());
    s.Save(json{{"v", 1}}, "x.txt");
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(other.engine().console().contains("saver: could not save x.txt"));
    EXPECT_EQ(s.Load("x.txt"), std::nullopt);
}

// ---- Saves written off the game thread ------------------------------------------------------

// A disk whose writes wait until the test opens the gate; it notes every rename in order.
class GatedFileSystem : public kit::SaveFileSystem {
public:
    std::optional<std::string> readFile(const std::string& p, size_t max) override { return m_real->readFile(p, max); }
    bool writeFileDurably(const std::string& p, const std::string& data) override {
        arrive();
        return m_real->writeFileDurably(p, data);
    }
    bool writeFilesDurably(const std::string& p1, const std::string& d1, const std::string& p2,
                           const std::string& d2) override {
        arrive();
        return m_real->writeFilesDurably(p1, d1, p2, d2);
    }
    bool rename(const std::string& a, const std::string& b) override {
        bool ok = m_real->rename(a, b);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_renamed.push_back(fs::path(b).filename().string());
        return ok;
    }
    bool remove(const std::string& p) override { return m_real->remove(p); }
    bool syncDirectory(const std::string& d) override { return m_real->syncDirectory(d); }
    void open() { m_gate.set_value(); }
    // Returns once a write has reached the gate.
    void waitForAWrite() { m_arrived.wait(); }
    std::vector<std::string> renamed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_renamed;
    }

private:
    void arrive() {
        std::call_once(m_first, [this] { m_arrival.set_value(); });
        m_open.wait();
    }
    std::shared_ptr<kit::SaveFileSystem> m_real = kit::makePosixSaveFileSystem();
    std::promise<void> m_gate;
    std::shared_future<void> m_open = m_gate.get_future().share();
    std::once_flag m_first;
    std::promise<void> m_arrival;
    std::shared_future<void> m_arrived = m_arrival.get_future().share();
    std::mutex m_mutex;
    std::vector<std::string> m_renamed;
};

class SaverInBackgroundTest : public ::testing::Test {
protected:
    static engine::TestEngineOptions threaded() {
        engine::TestEngineOptions o;
        o.backgroundThread = true;
        return o;
    }
    engine::TestEngine te{threaded()};
    std::shared_ptr<GatedFileSystem> disk = std::make_shared<GatedFileSystem>();
    kit::Saver saver{te.engine(), disk};

    std::string onDisk(const std::string& name) {
        std::ifstream in(te.documentsDir() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SaverInBackgroundTest, LoadGivesTheLastSavedRecordWhileTheDiskHasAnOlderOne) {
    kit::Saver(te.engine()).Save(json{{"v", 0}}, "q.txt");
    te.engine().finishBackgroundWork();
    json record = {{"v", 1}};
    saver.Save(record, "q.txt");
    record["v"] = 2;  // the caller's object changes after the call: the save keeps what it was
    saver.Save(json{{"v", 3}}, "q.txt", true);
    saver.Save(record, "other.txt");
    EXPECT_EQ(onDisk("q.txt"), "{\"v\":0}") << "the disk is held back";
    // Every Saver of the engine reads what was saved last, with or without the digest.
    EXPECT_EQ(kit::Saver(te.engine()).Load("q.txt"), (json{{"v", 3}}));
    EXPECT_EQ(saver.Load("q.txt", true), (json{{"v", 3}}));
    EXPECT_EQ(saver.Load("other.txt"), (json{{"v", 2}}));

    disk->open();
    saver.flush();
    EXPECT_EQ(onDisk("other.txt"), "{\"v\":2}");
    EXPECT_EQ(disk->renamed(), (std::vector<std::string>{"q.txt", "__q.txt", "q.txt", "other.txt", "__other.txt"}))
        << "the saves reach the disk one by one, in the order they were made";
    // The skipped digest is the first save's, so with the digest the file now loads as nothing.
    EXPECT_EQ(saver.Load("q.txt", true), (json{{"v", 3}}));
    EXPECT_EQ(saver.Load("q.txt"), std::nullopt);
    EXPECT_EQ(saver.Load("other.txt"), (json{{"v", 2}}));
}

TEST_F(SaverInBackgroundTest, TheDriverAnswersOnlyOnceWhatItsCommandSavedIsOnDisk) {
    // A script that reads the documents directory right after a reply must find the record.
    te.driver().addCommand("answer", [this](const json&) {
        saver.Save(json{{"numberCelebLiesIdentified", 1}}, "lie.txt");
        return json::object();
    });
    // The command runs on a thread of its own standing in for the game thread; this one only
    // watches the disk until the reply has come.
    auto reply = std::async(std::launch::async, [this] { return te.command(json{{"cmd", "answer"}}); });
    disk->waitForAWrite();
    EXPECT_EQ(reply.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the driver answered while the save was still held back";
    disk->open();
    EXPECT_EQ(reply.get().value("ok", false), true);
    EXPECT_EQ(onDisk("lie.txt"), "{\"numberCelebLiesIdentified\":1}");
}

TEST_F(SaverInBackgroundTest, AFailedSaveSaysSoOnTheGameThreadAtTheNextFrame) {
    disk->open();
    // A name the file system takes, whose temporary digest name is one byte too long.
    const std::string name = std::string(251, 'd');
    saver.Save(json{{"v", 1}}, name);
    te.engine().background().drain();
    EXPECT_FALSE(te.engine().console().contains("saver: could not save " + name));
    te.advance(0);
    EXPECT_TRUE(te.engine().console().contains("saver: could not save " + name));
    EXPECT_EQ(saver.Load(name), std::nullopt) << "once failed, the record is what the disk holds";
}

TEST(SaverInBackground, TheEngineEndsOnlyWhenEverySaveIsOnDisk) {
    const std::string docs =
        (fs::temp_directory_path() / ("quibbly-saver-end-test-" + std::to_string(::getpid()))).string();
    fs::remove_all(docs);
    fs::create_directories(docs);
    json big = json::array();
    for (int i = 0; i < 200000; ++i) big.push_back("identified lie number " + std::to_string(i));
    std::string expected = engine::toJson(json{{"identifiedLies", big}});
    {
        engine::TestEngineOptions o;
        o.documentsDir = docs;
        o.backgroundThread = true;
        engine::TestEngine te(o);
        kit::Saver(te.engine()).Save(json{{"identifiedLies", big}}, "lie.txt");
    }
    std::ifstream in(docs + "/lie.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
    std::ifstream digest(docs + "/__lie.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(digest), {}), kit::Saver::digestOf(expected));
    fs::remove_all(docs);
}

}  // namespace
