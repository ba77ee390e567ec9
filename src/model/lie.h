#pragma once
// `lie`: which lies the player has identified (for good, "lie.txt") and, per person type,
// the lists of lies that can still be asked. A lie is known by the fact hash of its person's
// name followed by its text, so progress survives reloads and restarts.
//
// The lists are rebuilt from the person lists after every build of either (person calls
// generateLiesLists). A lie whose person has fewer than two different truths cannot make a
// question and is never listed. Identified ids are kept in a hash set beside the saved list,
// so a rebuild is linear in the number of lies plus identified ids; how the ids are made and
// looked up that fast is lie_ids.h's business.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/lie_ids.h"

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

using Json = nlohmann::json;

class PersonStore;
class ProgressListener;

struct Lie {
    std::string lieText;
    std::string personId;
    int type = 0;
    std::string id;
    int index = 0;  // 1-based position in its list; valid for the rebuild that made it
    bool operator==(const Lie&) const = default;
};
Json toJson(const Lie& lie);
// Nothing unless the record has the right shape.
std::optional<Lie> lieFrom(const Json& j);

struct LieSavedData {
    std::vector<std::string> identifiedLies;
    int64_t numberCelebLiesIdentified = 0;
    int64_t numberFriendLiesIdentified = 0;
};
Json toJson(const LieSavedData& d);
LieSavedData lieSavedDataFrom(const Json& j);

class LieCatalogue {
public:
    static constexpr const char* kFileName = "lie.txt";

    LieCatalogue(engine::Engine& engine, kit::Saver& saver, PersonStore& person, ProgressListener& progress);

    LieSavedData savedData;
    std::vector<Lie> celebLiesNotYetIdentified;
    std::vector<Lie> friendLiesNotYetIdentified;

    // The list of TYPE_CELEB or TYPE_FRIEND; nullptr for any other type.
    std::vector<Lie>* getList(int type);
    // The fact hash, as text, of the name immediately followed by the lie text.
    static std::string generateId(std::string_view personName, std::string_view lieText);
    void generateLiesLists();
    // The system's `new`.
    static Lie newLie(const std::string& lieText, const std::string& personId, int type, const std::string& lid,
                      int index);
    // Removes the lie from the list of its type: the entry at its index when that entry has
    // its id, else the listed entry with its id; a lie that is not listed changes nothing.
    void removeFromList(const Lie& lie);
    std::optional<Lie> getRandomLieToPlay(int type);
    void markAsIdentified(const Lie& lie);
    bool isIdentified(const std::string& id) const { return m_identified.contains(id); }

    void save();

    // For lists built off the game thread: the identified ids as they are now.
    std::shared_ptr<const std::vector<std::string>> identifiedSnapshot() const;
    // Any thread: the list generateLiesLists makes for these people, without the given ids,
    // written into `out` (in the memory it already has, growing it only when it is too small).
    template <class Map>
    static void listFor(const Map& people, int type, const std::vector<std::string>& identified, std::vector<Lie>& out);
    // Game thread: makes a list built off the game thread the list of its type, less any lie
    // identified since its snapshot of identifiedAtStart ids. The replaced list is left in
    // `list`, for the caller to free.
    void adoptList(int type, std::vector<Lie>& list, size_t identifiedAtStart);

private:
    template <class Map>
    static void listLiesOf(const Map& people, int type, const IdentifiedIndex& identified, std::vector<Lie>& out);
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    PersonStore& m_person;
    ProgressListener& m_progress;
    IdentifiedIndex m_identified{savedData.identifiedLies};
    // identifiedLies as last saved, as JSON text without the brackets; how many ids it holds
    // and the last of them.
    std::string m_idsText;
    size_t m_idsTextCount = 0;
    std::string m_idsTextLast;
};

}  // namespace quibbly
