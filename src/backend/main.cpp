// quibbly-server: the game's command server, content server and sandbox social network in one
// process. Prints "listening on HOST:PORT" as its first line once it takes requests; SIGTERM
// and SIGINT stop it cleanly (requests in flight finish, the database is closed).
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "backend/server.h"

namespace {

const char* kUsage =
    "usage: quibbly-server [--listen HOST:PORT] [--data DIR] [--content DIR] [--settings FILE]\n"
    "                      [--tls-cert FILE --tls-key FILE] [--threads N]\n"
    "\n"
    "  --listen HOST:PORT   address to serve on (default 127.0.0.1:8080; port 0 picks a free one)\n"
    "  --data DIR           where the database lives (default $XDG_DATA_HOME/quibbly-server,\n"
    "                       else ~/.local/share/quibbly-server)\n"
    "  --content DIR        the content files (default: the packaged assets beside the program)\n"
    "  --settings FILE      the check-in reply and the sandbox friends' delays\n"
    "                       (default: server_settings.json in the content directory)\n"
    "  --tls-cert FILE      PEM certificate; with --tls-key the server speaks HTTPS and the\n"
    "  --tls-key FILE       check-in switches useSSL on\n"
    "  --threads N          threads that answer requests (default: half the cores, 2 to 16)\n";

// An empty variable counts as unset. With neither variable set, the data goes to a directory
// relative to the working directory.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quibbly-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/quibbly-server";
    return "quibbly-server-data";
}

// The packaged assets: "assets" beside the program or in a directory above it.
std::string defaultContentDir(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable /proc the path comes from argv[0], made absolute against the working
    // directory.
    if (ec) exe = std::filesystem::absolute(argv0 ? argv0 : ".", ec);
    std::filesystem::path dir = exe.parent_path();
    // Tries the program's own directory and up to three above it: for /opt/q/bin/quibbly-server
    // these are /opt/q/bin, /opt/q, /opt and /. The parent of / is / again, so the count is what
    // ends the loop there. A directory counts if its assets hold master.jsp.
    for (int up = 0; up < 4 && !dir.empty(); ++up) {
        if (std::filesystem::exists(dir / "assets" / "master.jsp", ec)) return (dir / "assets").string();
        dir = dir.parent_path();
    }
    return "assets";
}

int fail(int code, const std::string& message) {
    std::cerr << "quibbly-server: " << message << "\n";
    return code;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when the content is missing or the server does not start,
// and 0 after the help text or a requested stop.
int main(int argc, char** argv) {
    backend::ServerOptions options;
    options.listen = "127.0.0.1:8080";
    options.dataDir = defaultDataDir();
    options.threads = backend::defaultWorkerThreads();
    std::string contentDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it as an option. A missing or empty value gives false and leaves `out` as it
        // was.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--listen") {
            if (!value(options.listen)) return fail(2, "--listen needs HOST:PORT");
        } else if (arg == "--data") {
            if (!value(options.dataDir)) return fail(2, "--data needs a directory");
        } else if (arg == "--content") {
            if (!value(contentDir)) return fail(2, "--content needs a directory");
        } else if (arg == "--settings") {
            if (!value(options.settingsFile)) return fail(2, "--settings needs a file");
        } else if (arg == "--tls-cert") {
            if (!value(options.tlsCertFile)) return fail(2, "--tls-cert needs a file");
        } else if (arg == "--tls-key") {
            if (!value(options.tlsKeyFile)) return fail(2, "--tls-key needs a file");
        } else if (arg == "--threads") {
            if (!value(v)) return fail(2, "--threads needs a number");
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // The text is not empty here, so a leftover character is enough to show a malformed
            // number: "8x" stops at the x. A number too big for long comes back as LONG_MAX and
            // fails the range check.
            if (*end || n < 1 || n > 256) return fail(2, "--threads needs 1 to 256");
            options.threads = static_cast<unsigned>(n);
        } else {
            return fail(2, "unknown option \"" + arg + "\" (see --help)");
        }
    }
    // The search for packaged assets runs when --content was not given, and its result is checked
    // just like a given directory.
    options.contentDir = contentDir.empty() ? defaultContentDir(argv[0]) : contentDir;
    if (!std::filesystem::exists(options.contentDir + "/master.jsp"))
        return fail(1, "no content in " + options.contentDir + " (give --content DIR)");

    // The signals are taken by sigwait below; every thread started from here on blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Has to come before server.start(), because threads inherit the mask of the thread that
    // creates them. A thread with these signals unblocked could take one by its default action,
    // ending the process without server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then gives an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    backend::Server server;
    std::string error;
    if (!server.start(options, error)) return fail(1, error);
    std::printf("listening on %s\n", server.address().c_str());
    // A piped stdout is buffered in full, so without the flush a parent process waiting for this
    // line would not see it.
    std::fflush(stdout);

    int signal = 0;
    // The main thread sleeps here while the server's threads work, and either signal wakes it. The
    // shutdown therefore runs as ordinary code, free of the limits on a signal handler.
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "quibbly-server: stopping\n");
    server.stop();
    return 0;
}
