/*
 * Starts the application several times over one documents directory and checks which session facts
 * are carried from run to run. The fixture owns the directory, and each AppStart builds an engine,
 * a saver and a Bsi over it, so what one start writes to bsi.txt is what the next one reads. The
 * start time and version are passed in, which makes every expected value exact. The later tests
 * cover suspending, damaged files and fields of the wrong type.
 */
#include "server/bsi.h"

#include <gtest/gtest.h>

#include <fstream>

#include "kit/saver.h"
#include "support/test_engine.h"

namespace {

constexpr int64_t kStart = 1767225600;

// One start of the application over a given documents directory.
struct AppStart {
    // Constructing this object is the start itself: the Bsi is made last, because it needs the
    // engine and the saver, and its record is already in the file when the constructor returns.
    explicit AppStart(const std::string& documents, int64_t epoch, int64_t version) : te(options(documents, epoch)) {
        saver = std::make_unique<kit::Saver>(te.engine());
        bsi = std::make_unique<quibbly::Bsi>(te.engine(), *saver, version);
    }
    // Static because it runs in the initializer list, before any member exists.
    static engine::TestEngineOptions options(const std::string& documents, int64_t epoch) {
        engine::TestEngineOptions o;
        o.documentsDir = documents;
        o.epoch = epoch;
        return o;
    }
    // Declared first so that it is destroyed last; the saver and the Bsi were both built on this
    // engine.
    engine::TestEngine te;
    std::unique_ptr<kit::Saver> saver;
    std::unique_ptr<quibbly::Bsi> bsi;
};

class BsiTest : public ::testing::Test {
protected:
    engine::TestEngine home;  // owns the temporary documents directory across runs
    std::string docs() { return home.documentsDir(); }
};

TEST_F(BsiTest, FirstStart) {
    AppStart r(docs(), kStart, 103);
    EXPECT_EQ(r.bsi->getSessionNumber(), 1);
    EXPECT_EQ(r.bsi->getFirstTimeUse(), kStart);
    EXPECT_EQ(r.bsi->getVersionWhenInstalled(), 103);
    EXPECT_EQ(r.bsi->getVersionLastRun(), 0);
    // There is no earlier use, so the last one counts as time 0 and the difference is the whole
    // epoch: kStart - 0.
    EXPECT_EQ(r.bsi->getTimeSinceLastUse(), kStart);
    EXPECT_EQ(r.bsi->getTimeOfThisSessionStartup(), kStart);
    // The file already holds this run's version and time, while the getters above still report the
    // run before, here 0.
    auto saved = r.saver->Load("bsi.txt");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (nlohmann::json{{"firstTimeUse", kStart},
                                      {"sessionNumber", 1},
                                      {"versionWhenInstalled", 103},
                                      {"timeOfLastUse", kStart},
                                      {"versionLastRun", 103}}));
}

// The inner braces end the first start before the second begins, so only the file connects them.
TEST_F(BsiTest, SecondStartTenMinutesLater) {
    { AppStart first(docs(), kStart, 103); }
    AppStart second(docs(), kStart + 600, 103);
    EXPECT_EQ(second.bsi->getSessionNumber(), 2);
    EXPECT_EQ(second.bsi->getTimeSinceLastUse(), 600);
    EXPECT_EQ(second.bsi->getFirstTimeUse(), kStart);
    EXPECT_EQ(second.bsi->getVersionLastRun(), 103);
    EXPECT_EQ(second.bsi->getTimeOfThisSessionStartup(), kStart + 600);
}

TEST_F(BsiTest, AnUpdateKeepsTheInstalledVersion) {
    { AppStart old(docs(), kStart, 102); }
    AppStart updated(docs(), kStart + 86400, 103);
    EXPECT_EQ(updated.bsi->getVersionWhenInstalled(), 102);
    // The getter keeps the value found at load, 102, although the saved record has already moved
    // on to 103.
    EXPECT_EQ(updated.bsi->getVersionLastRun(), 102);
    EXPECT_EQ(updated.bsi->savedData.versionLastRun, 103);
    EXPECT_EQ((*updated.saver->Load("bsi.txt"))["versionLastRun"], 103);
}

TEST_F(BsiTest, SuspendAndResumeChangeNothing) {
    AppStart r(docs(), kStart, 103);
    const std::string before = [&] {
        std::ifstream in(docs() + "/bsi.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    r.te.engine().injectSystem("applicationSuspend");
    // An hour passes on the wall clock while suspended. If resuming counted as a new start, the
    // session number would be 2 and the start-up time would move.
    r.te.clock().shiftEpoch(3600);
    r.te.advance(5000);
    r.te.engine().injectSystem("applicationResume");
    EXPECT_EQ(r.bsi->getSessionNumber(), 1);
    EXPECT_EQ(r.bsi->getTimeOfThisSessionStartup(), kStart);
    std::ifstream in(docs() + "/bsi.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

TEST_F(BsiTest, ADamagedOrOddFileCountsAsAFirstStart) {
    { AppStart first(docs(), kStart, 102); }
    std::ofstream(docs() + "/bsi.txt", std::ios::trunc) << R"({"sessionNumber":40})";  // digest no longer matches
    AppStart r(docs(), kStart + 100, 103);
    // Neither the 40 in the damaged file nor the 102 of the earlier start survives: everything
    // begins again.
    EXPECT_EQ(r.bsi->getSessionNumber(), 1);
    EXPECT_EQ(r.bsi->getVersionWhenInstalled(), 103);
    EXPECT_EQ(r.bsi->getFirstTimeUse(), kStart + 100);

    // A valid pair whose fields have the wrong types: those fields count as missing.
    r.saver->Save(nlohmann::json{{"firstTimeUse", "yesterday"}, {"sessionNumber", 4}, {"versionLastRun", true}},
                  "bsi.txt");
    AppStart next(docs(), kStart + 200, 103);
    // Fields are judged one by one: the 4 is a valid number and becomes 5, although its neighbours
    // are dropped. The time of last use is absent, so it counts from 0 again.
    EXPECT_EQ(next.bsi->getSessionNumber(), 5);
    EXPECT_EQ(next.bsi->getFirstTimeUse(), kStart + 200);
    EXPECT_EQ(next.bsi->getVersionLastRun(), 0);
    EXPECT_EQ(next.bsi->getTimeSinceLastUse(), kStart + 200);

    // Not an object at all.
    next.saver->Save(nlohmann::json::array({1, 2}), "bsi.txt");
    AppStart last(docs(), kStart + 300, 103);
    EXPECT_EQ(last.bsi->getSessionNumber(), 1);
}

}  // namespace
