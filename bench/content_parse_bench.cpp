// Parsing a content reply: nlohmann's DOM (what the caches and the packaged file go through)
// against simdjson's DOM and its on-demand reader, and the game's one-pass reader of content
// replies (model/people_reader.h, which makes the drafts of every person and checks the whole
// text without a document), on the packaged "master.jsp" and on a generated reply of 100 000
// people in the usual shape (a name, two truths, five lies). Each parse reads every text of
// every person, as a build does. Prints MB/s (median of the rounds) and the decision's inputs;
// there is no budget here: it is the measurement behind the choice of parser.
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/people_reader.h"

namespace {

std::string packaged() {
    std::ifstream in(std::string(QUIBBLY_ASSETS_DIR) + "/master.jsp", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string generated(int people) {
    std::string s = "{\"celebs\":[";
    for (int i = 0; i < people; ++i) {
        if (i) s += ',';
        s += "{\"name\":\"Person number " + std::to_string(i) +
             "\",\"truths\":[\"A true statement about them.\",\"Another true statement.\"],\"lies\":[";
        for (int l = 0; l < 5; ++l) {
            if (l) s += ',';
            s += "\"This person once did thing " + std::to_string(l) + " somewhere far away.\"";
        }
        s += "]}";
    }
    return s + "]}";
}

double medianMs(int rounds, const std::function<size_t()>& run, size_t& check) {
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        check = run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Bytes of every text in the people's entries, read through nlohmann's DOM.
size_t viaNlohmann(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    size_t bytes = 0;
    for (const auto& p : j["celebs"]) {
        for (const auto& [k, v] : p.items()) {
            if (v.is_string()) bytes += v.get_ref<const std::string&>().size();
            if (v.is_array())
                for (const auto& t : v)
                    if (t.is_string()) bytes += t.get_ref<const std::string&>().size();
        }
    }
    return bytes;
}

size_t viaSimdjsonDom(simdjson::dom::parser& parser, const simdjson::padded_string& text) {
    simdjson::dom::element doc;
    if (parser.parse(text).get(doc)) return 0;
    size_t bytes = 0;
    simdjson::dom::array celebs;
    if (doc["celebs"].get_array().get(celebs)) return 0;
    for (simdjson::dom::element p : celebs) {
        simdjson::dom::object o;
        if (p.get_object().get(o)) continue;
        for (auto field : o) {
            std::string_view s;
            if (!field.value.get_string().get(s)) bytes += s.size();
            simdjson::dom::array a;
            if (!field.value.get_array().get(a))
                for (auto t : a)
                    if (!t.get_string().get(s)) bytes += s.size();
        }
    }
    return bytes;
}

size_t viaSimdjsonOnDemand(simdjson::ondemand::parser& parser, const simdjson::padded_string& text) {
    simdjson::ondemand::document doc;
    if (parser.iterate(text).get(doc)) return 0;
    size_t bytes = 0;
    simdjson::ondemand::array celebs;
    if (doc["celebs"].get_array().get(celebs)) return 0;
    for (auto p : celebs) {
        simdjson::ondemand::object o;
        if (p.get_object().get(o)) continue;
        for (auto field : o) {
            simdjson::ondemand::value v;
            if (field.value().get(v)) return 0;
            simdjson::ondemand::json_type type;
            if (v.type().get(type)) return 0;
            std::string_view s;
            if (type == simdjson::ondemand::json_type::string) {
                if (!v.get_string().get(s)) bytes += s.size();
            } else if (type == simdjson::ondemand::json_type::array) {
                for (auto t : v.get_array())
                    if (!t.get_string().get(s)) bytes += s.size();
            }
        }
    }
    return bytes;
}

// The same through the game's reader: the drafts it makes (nothing when the text is refused).
size_t viaPeopleReader(const std::string& text) {
    size_t bytes = 0;
    quibbly::PeopleReader::Handler h;
    h.person = [&](const quibbly::PersonDraft& d) {
        bytes += d.name.size() + (d.fid ? d.fid->size() : 0) + (d.picurl ? d.picurl->size() : 0);
        for (const auto& t : d.truths) bytes += t.size();
        for (const auto& l : d.lies) bytes += l.size();
    };
    return quibbly::PeopleReader::read(text, quibbly::TYPE_CELEB, h) ? bytes : 0;
}

}  // namespace

int main() {
    struct Payload {
        const char* name;
        std::string text;
        int rounds;
    };
    Payload payloads[] = {{"packaged master.jsp", packaged(), 50}, {"100 000 generated people", generated(100000), 5}};
    for (auto& p : payloads) {
        const double mb = static_cast<double>(p.text.size()) / 1e6;
        simdjson::padded_string padded(p.text);
        simdjson::dom::parser dom;
        simdjson::ondemand::parser ondemand;
        size_t a = 0, b = 0, c = 0, r = 0;
        const double n = medianMs(
            p.rounds, [&] { return viaNlohmann(p.text); }, a);
        const double d = medianMs(
            p.rounds, [&] { return viaSimdjsonDom(dom, padded); }, b);
        const double o = medianMs(
            p.rounds, [&] { return viaSimdjsonOnDemand(ondemand, padded); }, c);
        const double q = medianMs(
            p.rounds, [&] { return viaPeopleReader(p.text); }, r);
        std::printf("%s (%.2f MB, text bytes read %zu / %zu / %zu / %zu):\n", p.name, mb, a, b, c, r);
        std::printf("  nlohmann DOM        %8.2f ms  %7.0f MB/s\n", n, mb / n * 1000);
        std::printf("  simdjson DOM        %8.2f ms  %7.0f MB/s  (%.1f x)\n", d, mb / d * 1000, n / d);
        std::printf("  simdjson on-demand  %8.2f ms  %7.0f MB/s  (%.1f x)\n", o, mb / o * 1000, n / o);
        std::printf("  people reader       %8.2f ms  %7.0f MB/s  (%.1f x; checks the whole text, no document)\n", q,
                    mb / q * 1000, n / q);
    }
    return 0;
}
