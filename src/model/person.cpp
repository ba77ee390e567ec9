#include "model/person.h"

#include <type_traits>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/colors.h"
#include "kit/saver.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "model/lie.h"
#include "social/fb_utils.h"

namespace quibbly {

namespace {

constexpr const char* kPlaceholder = "xxxxx";

bool hasPlaceholder(const std::string& s) { return s.find(kPlaceholder) != std::string::npos; }

// Trims white space at both ends without a new allocation; the same characters as the
// string extension's trim.
void trimInPlace(std::string& s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t end = s.size();
    while (end > 0 && isSpace(s[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && isSpace(s[begin])) ++begin;
    if (end < s.size()) s.erase(end);
    if (begin > 0) s.erase(0, begin);
}

// Takes a text out of a member: moved when the entry may be consumed, else copied.
template <class J>
std::string takeText(J& value) {
    if constexpr (std::is_const_v<J>) {
        return value.template get_ref<const std::string&>();
    } else {
        return std::move(value.template get_ref<std::string&>());
    }
}

// An optional text member: absent or null gives nothing; false when present with another type.
template <class J>
bool optionalText(J& entry, const char* key, std::optional<std::string>& out) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = takeText(*it);
    return true;
}

// A list of texts: absent or null gives an empty list; false when present and not an array.
// Items that are not texts are dropped.
template <class J>
bool textList(J& entry, const char* key, std::vector<std::string>& out) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return true;
    if (!it->is_array()) return false;
    out.reserve(it->size());
    for (auto& item : *it)
        if (item.is_string()) out.push_back(takeText(item));
    return true;
}

kit::ToastOptions redToast(int64_t ms) {
    kit::ToastOptions o;
    o.textColor = kit::Colors::red();
    o.time = ms;
    return o;
}

}  // namespace

Json toJson(const Person& p) {
    Json j{{"type", p.type}, {"name", p.name}, {"truths", p.truths}, {"lies", p.lies}, {"id", p.id}};
    j["fid"] = p.fid ? Json(*p.fid) : Json();
    j["picurl"] = p.picurl ? Json(*p.picurl) : Json();
    j["attribution"] = p.attribution ? Json(*p.attribution) : Json();
    return j;
}

PersonStore::PersonStore(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, ServerRequests& requests,
                         FbUtils& fb_utils, LieCatalogue& lie)
    : m_engine(engine),
      m_saver(saver),
      m_toast(toast),
      m_requests(requests),
      m_fbUtils(fb_utils),
      m_lie(lie),
      m_request(engine) {
    const auto& config = engine.config();
    std::string w = engine::getString(config, "wikimediaImageHost", "");
    std::string t = engine::getString(config, "twitterImageHost", "");
    if (!w.empty()) wikimediaHost = w;
    if (!t.empty()) twitterHost = t;
}

PersonMap* PersonStore::getList(int type) {
    if (type == TYPE_CELEB) return &celebs;
    if (type == TYPE_FRIEND) return &friends;
    return nullptr;
}

const Person* PersonStore::find(int type, const std::string& id) const {
    const PersonMap* map = type == TYPE_CELEB ? &celebs : type == TYPE_FRIEND ? &friends : nullptr;
    if (!map) return nullptr;
    auto it = map->find(id);
    return it == map->end() ? nullptr : &it->second;
}

template <class J>
Person* PersonStore::makePerson(J& entry, int defaultType) {
    if (!entry.is_object()) return nullptr;
    Person p;
    p.type = defaultType;
    if (auto it = entry.find("type"); it != entry.end() && !it->is_null()) {
        if (!it->is_number()) return nullptr;
        double t = it->template get<double>();
        if (t != TYPE_CELEB && t != TYPE_FRIEND) return nullptr;
        p.type = static_cast<int>(t);
    }
    // The name is checked before anything is taken out of the entry.
    auto nameIt = entry.find("name");
    if (nameIt == entry.end() || !nameIt->is_string()) return nullptr;
    if (hasPlaceholder(nameIt->template get_ref<const std::string&>())) return nullptr;
    std::optional<std::string> fid;
    if (!optionalText(entry, "fid", fid)) return nullptr;
    if (!fid && !optionalText(entry, "id", fid)) return nullptr;
    if (!optionalText(entry, "picurl", p.picurl)) return nullptr;
    if (!textList(entry, "truths", p.truths) || !textList(entry, "lies", p.lies)) return nullptr;

    if (fid && hasPlaceholder(*fid)) fid.reset();
    if (p.picurl && hasPlaceholder(*p.picurl)) p.picurl.reset();
    p.fid = std::move(fid);
    p.name = takeText(*nameIt);
    trimInPlace(p.name);
    p.id = p.fid ? *p.fid : p.name;

    if (p.picurl) {
        if (p.picurl->find(wikimediaHost) != std::string::npos) {
            p.attribution = "Wikimedia Commons (CC BY-SA 3.0)";
        } else if (p.picurl->find(twitterHost) != std::string::npos) {
            p.attribution = "Twitter public profile picture";
        }
    } else if (p.fid) {
        p.attribution = "Facebook public profile picture";
    }

    PersonMap& map = p.type == TYPE_CELEB ? celebs : friends;
    auto [it, inserted] = map.insert_or_assign(p.id, std::move(p));
    (void)inserted;
    return &it->second;
}

Person* PersonStore::newPerson(const Json& entry, int defaultType) { return makePerson(entry, defaultType); }

Person* PersonStore::newPerson(Json&& entry, int defaultType) { return makePerson(entry, defaultType); }

template <class J>
void PersonStore::celebsFrom(J& entries) {
    celebs.clear();  // a new, empty map (its buckets are kept for the next build)
    if (entries.is_array()) {
        celebs.reserve(entries.size());
        for (auto& e : entries) makePerson(e, TYPE_CELEB);
    }
    m_lie.generateLiesLists();
}

void PersonStore::buildCelebs(const Json& entries) { celebsFrom(entries); }

void PersonStore::buildCelebs(Json&& entries) { celebsFrom(entries); }

void PersonStore::buildFriends(const Json& friendEntries, const Json& facts) {
    friends.clear();
    if (friendEntries.is_array()) {
        for (const auto& e : friendEntries) newPerson(e, TYPE_FRIEND);
    }
    if (facts.is_array()) {
        for (const auto& f : facts) {
            if (!f.is_object()) continue;
            auto uid = f.find("UID");
            auto fact = f.find("Fact");
            if (uid == f.end() || !uid->is_string() || fact == f.end() || !fact->is_string()) continue;
            auto person = friends.find(uid->get<std::string>());
            if (person == friends.end()) continue;
            auto truth = f.find("Truth");
            bool isTruth = truth != f.end() && truth->is_boolean() && truth->get<bool>();
            if (isTruth) {
                person->second.addTruth(fact->get<std::string>());
            } else {
                person->second.addLie(fact->get<std::string>());
            }
        }
    }
    m_lie.generateLiesLists();
}

void PersonStore::celebsFallback(const std::string& baseName) {
    auto cached = m_saver.Load(kCacheFile);
    if (cached && cached->is_array() && !cached->empty()) {
        buildCelebs(std::move(*cached));
        return;
    }
    const auto& files = m_engine.files();
    auto text = files.readFile(files.pathForFile(baseName + ".jsp", engine::BaseDir::resources));
    Json entries = Json::array();
    if (text) {
        auto j = engine::parseJson(*text);
        if (j && j->is_object()) {
            auto it = j->find("celebs");
            if (it != j->end() && it->is_array()) entries = std::move(*it);
        }
    }
    if (!text) m_engine.print("person: the packaged " + baseName + ".jsp is missing");
    buildCelebs(std::move(entries));
}

void PersonStore::runPending() {
    auto fn = std::move(m_pending);
    m_pending = nullptr;
    if (fn) fn();
}

void PersonStore::loadCelebs(const std::string& baseName, std::function<void()> callback) {
    m_pending = std::move(callback);
    if (m_lastNetworkLoadMs && m_engine.nowMs() - *m_lastNetworkLoadMs < kCacheSeconds * 1000) {
        auto cached = m_saver.Load(kCacheFile);
        if (cached && cached->is_array() && !cached->empty()) {
            // A load still under way must not act for this one.
            m_request.supersede();
            buildCelebs(std::move(*cached));
            runPending();
            return;
        }
    }
    m_toast.show("Loading celebs...");
    m_request.send(
        m_requests.contentGET("/quibbly/" + baseName + ".jsp"), kCelebsTimeoutMs,
        [this, baseName](const engine::HttpResponse& resp) {
            bool errorToast = false;
            if (resp.isError) {
                celebsFallback(baseName);
            } else {
                auto j = ServerRequests::decodeObject(resp.body);
                auto it = j ? j->find("celebs") : Json::iterator();
                if (j && it != j->end() && it->is_array()) {
                    // Saved first: the build then takes the texts out of the array.
                    Json entries = std::move(*it);
                    m_saver.Save(entries, kCacheFile);
                    buildCelebs(std::move(entries));
                    m_lastNetworkLoadMs = m_engine.nowMs();
                } else {
                    m_toast.show("File error for from server", redToast(3000));
                    errorToast = true;
                    celebsFallback(baseName);
                }
            }
            if (!errorToast) m_toast.hide();
            runPending();
        },
        [this, baseName] {
            celebsFallback(baseName);
            m_toast.hide();
            runPending();
        });
}

void PersonStore::loadFriends(std::function<void()> callback) {
    m_pending = std::move(callback);
    m_toast.show("Loading friends' quizzes...");
    std::string params = m_fbUtils.generateFbParams() + "&" + m_requests.getParametersForServer();
    m_request.send(
        m_requests.commandGET("Games_QuibblyGetFacts", params), kFriendsTimeoutMs,
        [this](const engine::HttpResponse& resp) {
            if (resp.isError) {
                m_toast.hide();
            } else {
                auto j = ServerRequests::decodeObject(resp.body);
                if (ServerRequests::isGood(j)) {
                    static const Json kNone;
                    auto f = j->find("friends");
                    auto facts = j->find("friend_facts");
                    buildFriends(f != j->end() ? *f : kNone, facts != j->end() ? *facts : kNone);
                    m_toast.hide();
                } else {
                    m_toast.show("File error from server master.jsp", redToast(1500));
                }
            }
            runPending();
        },
        [this] {
            m_toast.hide();
            runPending();
        });
}

}  // namespace quibbly
