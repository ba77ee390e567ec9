// quibbly-server's request parsers (backend/wire.h), fed what a client may send: query
// strings, url-encoded and multipart bodies, and commands built from them. The input is a
// content type, a newline, and the bytes that follow it (used as query and as body alike).
// Besides not crashing: a parsed form encodes and parses back to the same pairs, and every
// text survives encoding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backend/wire.h"

namespace {

void sameForm(const backend::Form& form) {
    std::string encoded;
    for (const auto& [k, v] : form.pairs) {
        if (k.empty()) continue;  // an empty key is skipped on the way back, so not compared
        if (!encoded.empty()) encoded += '&';
        encoded += backend::urlEncode(k) + "=" + backend::urlEncode(v);
    }
    auto again = backend::parseForm(encoded, {100000});
    if (!again) std::abort();
    size_t i = 0;
    for (const auto& [k, v] : form.pairs) {
        if (k.empty()) continue;
        if (i >= again->pairs.size() || again->pairs[i].first != k || again->pairs[i].second != v) std::abort();
        ++i;
    }
    if (i != again->pairs.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t nl = in.find('\n');
    const std::string contentType(nl == std::string_view::npos ? std::string_view() : in.substr(0, nl));
    const std::string rest(nl == std::string_view::npos ? in : in.substr(nl + 1));

    std::string decoded;
    if (backend::urlDecode(rest, decoded)) {
        std::string back;
        if (!backend::urlDecode(backend::urlEncode(decoded), back) || back != decoded) std::abort();
    }
    std::string again;
    if (!backend::urlDecode(backend::urlEncode(rest), again) || again != rest) std::abort();
    (void)backend::isValidUtf8(rest);

    if (auto form = backend::parseForm(rest)) sameForm(*form);
    if (auto parts = backend::parseMultipart(rest, contentType)) (void)parts->count("source");

    backend::RawRequest get;
    get.method = "GET";
    get.path = "/es/s/Ctrl";
    get.query = rest;
    backend::ParsedCommand cmd = backend::parseCommand(get);
    if (cmd.ok && cmd.name.empty()) std::abort();
    if (!cmd.ok && cmd.error.empty()) std::abort();

    backend::RawRequest post;
    post.method = "POST";
    post.path = "/es/s/CP";
    post.headers.emplace_back("content-type", contentType);
    post.body = rest;
    cmd = backend::parseCommand(post);
    if (!cmd.ok && cmd.error.empty()) std::abort();
    if (auto body = backend::parseBodyForm(post)) (void)body->getAll("facts");
    return 0;
}
