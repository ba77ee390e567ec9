#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Creates dir and any missing parents, each owner-only. An existing directory keeps the mode
// it has: the player may have chosen it with --documents.
void makeOwnerOnlyDirs(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    fs::path p = fs::path(dir).lexically_normal();
    fs::path partial;
    for (const auto& part : p) {
        partial /= part;
        if (partial.empty() || fs::is_directory(partial, ec)) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

std::string tempDirectory() {
    const char* t = std::getenv("TMPDIR");
    if (t && *t) return t;
    return "/tmp";
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (name.empty()) return dir;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool hasAssets(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "assets", ec);
}

}  // namespace

Files::Files(std::string documentsDir, std::string resourcesDir)
    : m_documents(std::move(documentsDir)), m_resources(std::move(resourcesDir)), m_temporary(tempDirectory()) {
    makeOwnerOnlyDirs(m_documents);
}

std::string Files::pathForFile(const std::string& name, BaseDir base) const {
    switch (base) {
        case BaseDir::documents:
            return joinPath(m_documents, name);
        case BaseDir::temporary:
            return joinPath(m_temporary, name);
        case BaseDir::resources:
            break;
    }
    return joinPath(m_resources, name);
}

bool Files::exists(const std::string& fullPath) const {
    std::error_code ec;
    return fs::exists(fullPath, ec);
}

namespace {

// Reads a regular file: all of it when wholeOnly (nothing when it holds more than maxBytes),
// else its first maxBytes at most. O_NONBLOCK: opening a FIFO planted at the name would
// otherwise wait for a writer; a FIFO or device is refused after the open, by fstat.
std::optional<std::string> readRegular(const std::string& fullPath, size_t maxBytes, bool wholeOnly) {
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !(wholeOnly && static_cast<uint64_t>(st.st_size) > maxBytes)) {
        // One byte past the bound tells a whole file from a longer one (it may have grown).
        const size_t limit = wholeOnly ? maxBytes + 1 : maxBytes;
        std::string text(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), limit), '\0');
        size_t have = 0;
        bool ok = true;
        while (have < limit) {
            if (have == text.size()) text.resize(std::min(limit, std::max<size_t>(text.size() * 2, 4096)));
            const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            have += static_cast<size_t>(n);
        }
        if (ok && !(wholeOnly && have > maxBytes)) {
            text.resize(have);
            out = std::move(text);
        }
    }
    ::close(fd);
    return out;
}

}  // namespace

std::optional<std::string> Files::readFileAt(const std::string& fullPath, size_t maxBytes) {
    return readRegular(fullPath, std::min(maxBytes, kMaxReadBytes * 64), true);
}

std::optional<std::string> Files::readFileHead(const std::string& fullPath, size_t maxBytes) {
    return readRegular(fullPath, maxBytes, false);
}

namespace {

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The log opened for appending; -1 when the name holds anything but a regular file.
int openPrivateLog(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // A log left by an earlier version may be readable by others.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    return fd;
}

}  // namespace

bool Files::writePrivateFile(const std::string& fullPath, const std::string& data) {
    const std::string temp = fullPath + "~new";
    ::unlink(temp.c_str());  // a leftover, or a link planted there: removed, not followed
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data);
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), fullPath.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

bool Files::appendPrivateFile(const std::string& fullPath, const std::string& text, size_t rotateBytes) {
    int fd = openPrivateLog(fullPath);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<uint64_t>(st.st_size) + text.size() > rotateBytes) {
        ::close(fd);
        if (::rename(fullPath.c_str(), (fullPath + ".1").c_str()) != 0) return false;
        fd = openPrivateLog(fullPath);
        if (fd < 0) return false;
    }
    bool ok = writeAll(fd, text);
    ok = (::close(fd) == 0) && ok;
    return ok;
}

bool Files::writeFile(const std::string& fullPath, const std::string& data) const {
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    return !out.fail();
}

std::string Files::findResourcesDir(const std::string& executablePath, const std::string& overrideDir) {
    std::error_code ec;
    if (!overrideDir.empty()) return fs::is_directory(overrideDir, ec) ? overrideDir : "";
    if (executablePath.empty()) return "";
    // Resolve through /proc when the program was started by a bare name from PATH.
    fs::path exe = executablePath;
    if (executablePath.find('/') == std::string::npos) {
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return "";
        exe = self;
    }
    fs::path dir = fs::absolute(exe, ec).parent_path();
    if (ec) return "";
#ifdef QUIBBLY_ASSETS_FROM_BIN
    // The installed layout: PREFIX/bin/quibbly with PREFIX/share/quibbly/assets.
    if (fs::path installed = dir / QUIBBLY_ASSETS_FROM_BIN; fs::is_regular_file(installed / "config.json", ec))
        return installed.lexically_normal().string();
#endif
    // Beside the executable (an installed layout), or up to three levels above it (build
    // trees such as build/release/quibbly).
    for (int up = 0; up <= 3 && !dir.empty(); ++up) {
        if (hasAssets(dir)) return (dir / "assets").lexically_normal().string();
        fs::path parent = dir.parent_path();
        if (parent == dir) break;
        dir = parent;
    }
    return "";
}

std::string Files::defaultDocumentsDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
    if (xdg && *xdg == '/') return joinPath(xdg, "quibbly");
    const char* home = std::getenv("HOME");
    if (home && *home) return joinPath(joinPath(home, ".local/share"), "quibbly");
    return joinPath(tempDirectory(), "quibbly");
}

}  // namespace engine
