#pragma once
// `lie`: which lies the player has identified (for good, "lie.txt") and, per person type,
// the lists of lies that can still be asked. A lie is known by the fact hash of its person's
// name followed by its text, so progress survives reloads and restarts.
//
// The catalogue is built from the people: it listens to the person store (PeopleListener)
// and makes its lists again after every change of either map, or adopts the list a build
// made off the game thread with its map. A lie whose person has fewer than two different
// truths cannot make a question and is never listed. A listed lie is a reference into its
// person's record (16 bytes; a Lie with its texts is made when one is asked for), so a list
// is valid as long as the map it was made from, which the person store replaces only
// together with it. Identified ids are kept in a hash set beside the saved list, so a rebuild
// is linear in the number of lies plus identified ids; how the ids are made and looked up
// that fast is lie_ids.h's business.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/lie_ids.h"
#include "model/person.h"

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

using Json = nlohmann::json;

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

// The lies of one type that can still be asked, in order: each a reference to a lie of a
// person's record, with a tag of its id's hash (so looking a lie up by id reads few records).
class LieList {
public:
    struct Ref {
        const unsigned char* person = nullptr;  // the record's text block (Person::block)
        uint32_t lie = 0;                       // which of the person's lies
        uint32_t tag = 0;                       // low bits of IdentifiedIndex::hashOf(id)
    };
    explicit LieList(int type = 0) : m_type(type) {}
    size_t size() const { return m_refs.size(); }
    bool empty() const { return m_refs.empty(); }
    // The lie at position i (0-based), with its texts, id and 1-based index.
    Lie operator[](size_t i) const;
    Lie at(size_t i) const;
    Lie back() const { return (*this)[m_refs.size() - 1]; }
    std::vector<Lie> all() const;
    // Walks the list's lies (made one at a time).
    class Iterator {
    public:
        Iterator(const LieList& list, size_t i) : m_list(&list), m_i(i) {}
        Lie operator*() const { return (*m_list)[m_i]; }
        Iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

    private:
        const LieList* m_list;
        size_t m_i;
    };
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, m_refs.size()); }
    // The id of the lie at position i.
    std::string idAt(size_t i) const;
    // Position of the listed lie with this id, if any.
    std::optional<size_t> find(const std::string& id) const;
    // Removes the lie at position i: the last one takes its place.
    void removeAt(size_t i);
    // The same lies in the same order.
    bool operator==(const LieList& other) const;

    int type() const { return m_type; }
    std::vector<Ref>& refs() { return m_refs; }
    const std::vector<Ref>& refs() const { return m_refs; }
    static uint32_t tagOf(std::string_view id) { return static_cast<uint32_t>(IdentifiedIndex::hashOf(id)); }

private:
    int m_type;
    std::vector<Ref> m_refs;
};

struct LieSavedData {
    std::vector<std::string> identifiedLies;
    int64_t numberCelebLiesIdentified = 0;
    int64_t numberFriendLiesIdentified = 0;
};
Json toJson(const LieSavedData& d);
LieSavedData lieSavedDataFrom(const Json& j);

class LieCatalogue final : public PeopleListener {
public:
    static constexpr const char* kFileName = "lie.txt";

    LieCatalogue(engine::Engine& engine, kit::Saver& saver, const PersonStore& person, ProgressListener& progress);

    LieSavedData savedData;
    LieList celebLiesNotYetIdentified{TYPE_CELEB};
    LieList friendLiesNotYetIdentified{TYPE_FRIEND};

    // The list of TYPE_CELEB or TYPE_FRIEND; nullptr for any other type.
    LieList* getList(int type);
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

    // Any thread: the list generateLiesLists makes for these people, without the given ids.
    static LieList listFor(const PersonMap& people, int type, const std::vector<std::string>& identified);

    // The person store's notices (game thread).
    Derive deriveForBuild(int type) const override;
    std::unique_ptr<Derived> peopleChanged(int type, std::unique_ptr<Derived> derived) override;

private:
    static void listLiesOf(const PersonMap& people, int type, const IdentifiedIndex& identified, LieList& out);
    // Makes a list built off the game thread the list of its type, less any lie identified
    // since its snapshot of identifiedAtStart ids.
    void adoptList(LieList& list, size_t identifiedAtStart);
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    const PersonStore& m_person;
    ProgressListener& m_progress;
    IdentifiedIndex m_identified{savedData.identifiedLies};
    // identifiedLies as last saved, as JSON text without the brackets; how many ids it holds
    // and the last of them.
    std::string m_idsText;
    size_t m_idsTextCount = 0;
    std::string m_idsTextLast;
};

}  // namespace quibbly
