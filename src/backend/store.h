#pragma once
// The server's state behind one small interface: accounts and their tokens, saved facts,
// results, lifetime values, app requests, posts and the sandbox friends' scheduled acts.
// Each operation is one transaction. The SQLite store implements it (sqlite_store.h); a
// client/server SQL engine can take its place, since the HTTP front keeps no state of its own.
//
// Ids are whole numbers; on the wire they are digit strings. Times are epoch seconds of the
// server's clock, passed in by the caller.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct Account {
    int64_t id = 0;
    std::string name;
    std::string firstName;
    std::string lastName;
    std::string locale = "en_US";
    std::string gender;
    bool playing = false;  // plays the game ("installed")
    bool sandbox = false;  // one of the sandbox friends
};

// An account as the long replies show it: its id and name.
struct AccountName {
    int64_t id = 0;
    std::string name;
};

struct FactInput {
    std::string fact;
    bool truth = false;
};

struct FactRow {
    int64_t accountId = 0;
    std::string fact;
    bool truth = false;
};

struct FriendsFacts {
    std::vector<AccountName> friends;
    std::vector<FactRow> facts;
};

struct BoardEntry {
    int64_t playerId = 0;
    std::string playerName;
    int64_t numCorrect = 0;
    int64_t numIncorrect = 0;
};

struct Board {
    std::string playee;  // an account id, or "CELEBS"
    std::string playeeName;
    std::vector<BoardEntry> entries;
};

struct LtvValues {
    int64_t numSessions = 0, numPurchases = 0, purchaseAmount = 0, numAdsViewed = 0, numAdsClicked = 0, gamesPlayed = 0;
};

struct AppRequestInput {
    std::string message;
    std::string title;
    std::string data;
};

struct AppRequestRow {
    int64_t id = 0;
    AccountName from;
    std::string data;
    std::string message;
    int64_t createdAt = 0;
};

struct PostInput {
    std::string kind;  // "feed" or "photo"
    std::string message, link, picture, name, caption, description;
    std::string photo;  // the uploaded picture's bytes
};

enum class DeleteOutcome { deleted, notFound, notRecipient };

// How long the sandbox friends take to act, in seconds of the server's clock.
struct SandboxTiming {
    int64_t lifeGiftDelay = 120;  // a life asked of one is answered with a gift
    int64_t inviteDelay = 120;    // an invited one starts playing
    int64_t playDelay = 120;      // the quiz player plays a player's new quizzes
};

// Sizes of the lists the commands return.
struct ListLimits {
    size_t friends = 500;      // per list of Games_GetFriends and GET /me/friends
    size_t quizFriends = 50;   // friends whose facts Games_QuibblyGetFacts returns
    size_t friendBoards = 10;  // friends' boards of Games_QuibblyGetResults
    size_t boardEntries = 50;  // entries per board
    size_t appRequests = 100;  // requests listed at once
};

class Store {
public:
    virtual ~Store() = default;

    // One snapshot for the reads of a command: while the scope lives, the reads the calling
    // thread makes on this store share one transaction (begun at the first of them), so a
    // command's token check and its own reads cost one. A write of the thread ends that
    // transaction first, so what is read after a write sees it. Scopes opened inside one
    // share the outer one.
    class ReadScope {
    public:
        virtual ~ReadScope() = default;
    };
    virtual std::unique_ptr<ReadScope> readScope() = 0;

    // The account of a login name, made when the name is new; the token digest is stored for
    // it. The sandbox friends are never reached through a login.
    virtual Account login(const std::string& name, const std::string& tokenDigest, int64_t now) = 0;
    // The account a token digest belongs to.
    virtual std::optional<int64_t> accountForToken(const std::string& tokenDigest) = 0;
    virtual std::optional<Account> account(int64_t id) = 0;
    virtual std::vector<Account> accounts(const std::vector<int64_t>& ids) = 0;
    // Every other account: those who play first, then the others; each list up to the limit.
    virtual std::vector<Account> friendsOf(int64_t id, size_t limitEach) = 0;

    // Games_NewUser: the profile fields that were sent (absent ones stay); the account plays
    // from now on. Returns how many of its friends play.
    virtual int64_t newUser(int64_t id, const std::optional<std::string>& fullName,
                            const std::optional<std::string>& locale, const std::optional<std::string>& gender,
                            int64_t now) = 0;

    // Replaces the account's facts of one template. The sandbox friend who plays new quizzes
    // will play them after the play delay.
    virtual void saveFacts(int64_t id, const std::string& templateId, const std::vector<FactInput>& facts, int64_t now,
                           const SandboxTiming& timing) = 0;
    virtual FriendsFacts friendsFacts(int64_t id, const ListLimits& limits) = 0;

    // Adds one answer to the tally of player and playee (an account id or "CELEBS").
    virtual void reportResult(int64_t player, const std::string& playee, bool correct) = 0;
    virtual std::vector<Board> leaderboards(int64_t id, const ListLimits& limits) = 0;

    virtual void storeLtv(const std::string& device, std::optional<int64_t> account, const LtvValues& values,
                          int64_t now) = 0;

    // One request per recipient, in order; recipients must be other accounts. Asks and
    // invitations to sandbox friends schedule their answers.
    virtual std::vector<int64_t> createAppRequests(int64_t sender, const std::vector<int64_t>& recipients,
                                                   const AppRequestInput& request, int64_t now,
                                                   const SandboxTiming& timing) = 0;
    // Requests addressed to the account, not deleted, due by now, that carry a data text (an
    // invitation carries none and is not listed): at most one ask and one gift per sender a
    // day become due (later ones the following days).
    // Against spam, the asks (and the gifts) of one sender to one recipient that become due a
    // day: 1 unless the server's settings allow more. Set before the first request is served.
    virtual void setAppRequestsPerDay(int64_t perDay) = 0;
    virtual std::vector<AppRequestRow> appRequests(int64_t recipient, int64_t now, const ListLimits& limits) = 0;
    virtual DeleteOutcome deleteAppRequest(int64_t requestId, int64_t by, int64_t now) = 0;

    virtual int64_t createPost(int64_t account, const PostInput& post, int64_t now) = 0;

    // Runs the sandbox friends' acts that are due; returns how many ran.
    virtual int runDueActs(int64_t now) = 0;
    // The earliest time an act is due, if any.
    virtual std::optional<int64_t> nextActDue() = 0;

    // Creates the sandbox friends when the database has none (a new database).
    struct SandboxFriend {
        Account account;
        std::vector<std::pair<std::string, std::vector<FactInput>>> factsByTemplate;
        int64_t celebCorrect = 0, celebIncorrect = 0;
        bool playsNewQuizzes = false;
    };
    virtual bool seedSandboxFriends(const std::vector<SandboxFriend>& friends, int64_t now) = 0;

    // For checks and tests: PRAGMA integrity_check's verdict ("ok" when sound).
    virtual std::string integrityCheck() = 0;
};

}  // namespace backend
