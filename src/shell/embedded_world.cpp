#include "shell/embedded_world.h"

#include "backend/server.h"

namespace quibbly {

namespace {

bool empty(const nlohmann::json& config, const char* key) {
    auto it = config.find(key);
    return it == config.end() || !it->is_string() || it->get<std::string>().empty();
}

}  // namespace

EmbeddedWorld::EmbeddedWorld() = default;
EmbeddedWorld::~EmbeddedWorld() { stop(); }

bool EmbeddedWorld::wanted(const nlohmann::json& config) { return empty(config, "commandServer"); }

void EmbeddedWorld::fillHosts(nlohmann::json& config) {
    if (empty(config, "commandServer")) return;
    const std::string host = config["commandServer"].get<std::string>();
    for (const char* key : {"contentServer", "facebookGraphServer"}) {
        if (empty(config, key)) config[key] = host;
    }
}

bool EmbeddedWorld::start(const std::string& documentsDir, const std::string& resourcesDir, nlohmann::json& config,
                          std::string& error) {
    backend::ServerOptions options;
    options.listen = "127.0.0.1:0";
    options.dataDir = documentsDir + "/world";
    options.contentDir = resourcesDir;
    options.threads = 2;
    auto server = std::make_unique<backend::Server>();
    if (!server->start(options, error)) return false;
    m_server = std::move(server);
    const std::string host = address();
    config["commandServer"] = host;
    config["contentServer"] = host;
    config["facebookGraphServer"] = host;
    return true;
}

void EmbeddedWorld::stop() {
    if (m_server) m_server->stop();
    m_server.reset();
}

std::string EmbeddedWorld::address() const { return m_server ? m_server->address() : std::string(); }

}  // namespace quibbly
