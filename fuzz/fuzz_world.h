#pragma once
// What the fuzz harnesses share: a whole Game on the virtual clock over a fresh documents
// directory (removed afterwards), with every request failing as a refused connection unless
// the harness answers it, so each input starts from the same state and nothing leaves the
// process.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/saver.h"
#include "shell/game.h"
#include "shell/platform_services.h"
#include "support/test_engine.h"

namespace quibbly::fuzz {

class FuzzWorld {
public:
    FuzzWorld() { m_te.http().fail(""); }
    ~FuzzWorld() {
        if (m_game) m_game->saver.flush();
        m_game.reset();
    }
    // Answers requests whose URL contains part with this body (later rules win).
    void answer(const std::string& part, const std::string& body, int64_t delayMs = 10) {
        m_te.http().respond(part, 200, body, delayMs);
    }
    // A guarded save file holding text, with a digest that matches (before boot).
    void writeSave(const std::string& name, const std::string& text) {
        m_te.engine().files().writeFile(m_te.engine().files().pathForFile(name, engine::BaseDir::documents), text);
        m_te.engine().files().writeFile(m_te.engine().files().pathForFile("__" + name, engine::BaseDir::documents),
                                        kit::Saver::digestOf(text));
    }
    // A player who logged in in an earlier run ("fb.txt", and the sandbox network's session
    // for its default player, "Player"), so the game starts logged in with no login sheet up.
    void logInBefore() {
        writeSave("fb.txt", R"({"fb_id":"100001","fb_name":"Fuzz Player","fb_first_name":"Fuzz",)"
                            R"("fb_access_token":"fuzz-token","fbNumLogin":1})");
        auto& files = m_te.engine().files();
        files.writeFile(files.pathForFile("sandbox_network.txt", engine::BaseDir::documents),
                        R"({"id":"100001","name":"Player","access_token":"fuzz-token"})");
    }
    Game& boot(bool start = true) {
        m_game = std::make_unique<Game>(m_te.engine(), PlatformServices{});
        if (start) m_game->start();
        return *m_game;
    }
    void advance(int64_t ms) { m_te.advance(ms); }
    engine::TestEngine& testEngine() { return m_te; }
    Game& game() { return *m_game; }

private:
    engine::TestEngine m_te;
    std::unique_ptr<Game> m_game;
};

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace quibbly::fuzz
