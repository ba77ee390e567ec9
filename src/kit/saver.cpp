#include "kit/saver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/json_util.h"

namespace kit {

namespace {

constexpr size_t kMaxDigestBytes = 4096;
// Names tried for moving a directory out of a save's way.
constexpr int kMaxMovedAside = 100;

class PosixSaveFileSystem : public SaveFileSystem {
public:
    std::optional<std::string> readFile(const std::string& path, size_t maxBytes) override {
        // Non-blocking, so a FIFO or a device at the name cannot hold the open up; only a
        // regular file is read.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return std::nullopt;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        std::string out;
        out.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        while (true) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                ::close(fd);
                return std::nullopt;
            }
            if (n == 0) break;
            out.append(buf, static_cast<size_t>(n));
            if (out.size() > maxBytes) {  // grew while being read
                ::close(fd);
                return std::nullopt;
            }
        }
        ::close(fd);
        return out;
    }

    bool writeFileDurably(const std::string& path, const std::string& data) override {
        int fd = openAndWrite(path, data);
        if (fd < 0) return false;
        // The data and its size reach the disk before the rename that puts the file in place;
        // the rename itself is made durable by syncing the directory afterwards.
        bool ok = ::fdatasync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        return ok;
    }

    bool writeFilesDurably(const std::string& path1, const std::string& data1, const std::string& path2,
                           const std::string& data2) override {
        int fd1 = openAndWrite(path1, data1);
        if (fd1 < 0) return false;
        int fd2 = openAndWrite(path2, data2);
        if (fd2 < 0) {
            ::close(fd1);
            return false;
        }
        // Both are written before either is flushed: the first flush's journal commit then
        // often takes the second file along, and the second flush finds little left to do.
        // Both are on disk before this returns true, as with two writeFileDurably calls.
        bool ok = ::fdatasync(fd1) == 0;
        ok = ::fdatasync(fd2) == 0 && ok;
        ok = (::close(fd1) == 0) && ok;
        ok = (::close(fd2) == 0) && ok;
        return ok;
    }

    bool rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        // A directory at the name would stop every later save of the record: it is moved
        // aside (kept, under a name of its own) and the file takes its place.
        if (errno != EISDIR && errno != ENOTEMPTY && errno != EEXIST) return false;
        const int err = errno;
        if (!moveAside(to)) {
            errno = err;
            return false;
        }
        return ::rename(from.c_str(), to.c_str()) == 0;
    }

    bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

    bool holdsOnDisk(const std::string& path, const std::string& data) override {
        // Not through a link, not a FIFO or a device, not a file with other names: a save
        // replaces any of those by a file of its own.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
        if (fd < 0) return false;
        struct stat st {};
        bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                    static_cast<uint64_t>(st.st_size) == data.size();
        size_t done = 0;
        char buf[65536];
        while (same && done <= data.size()) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                same = n == 0 && done == data.size();
                break;
            }
            same = done + static_cast<size_t>(n) <= data.size() &&
                   std::memcmp(buf, data.data() + done, static_cast<size_t>(n)) == 0;
            done += static_cast<size_t>(n);
        }
        // The bytes are right; they are also on disk (cheap when they were already).
        same = same && ::fdatasync(fd) == 0;
        ::close(fd);
        return same;
    }

    bool syncDirectory(const std::string& dir) override {
        int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        bool ok = ::fsync(fd) == 0;
        ::close(fd);
        return ok;
    }

private:
    // Moves whatever is at path to the first free "<path>~moved-aside-N", so the name is
    // free for a save; false when nothing could be moved.
    static bool moveAside(const std::string& path) {
        for (int n = 1; n <= kMaxMovedAside; ++n) {
            const std::string aside = path + "~moved-aside-" + std::to_string(n);
            if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
            if (errno != EEXIST) return false;
        }
        return false;
    }

    // Makes a new file at a temporary name and writes all of data; the open descriptor, or
    // -1 (errno set) with nothing left open. Whatever was at the name goes first: a file
    // left by a crash is removed, something that cannot be removed (a directory) is moved
    // aside. The file is then created new (O_EXCL, which never follows a symbolic link),
    // so a link planted at the name cannot send the save's bytes anywhere else.
    static int openAndWrite(const std::string& path, const std::string& data) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT && !moveAside(path)) return -1;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                int err = errno;
                ::close(fd);
                errno = err;
                return -1;
            }
            done += static_cast<size_t>(n);
        }
        return fd;
    }
};

// Save files are plain names: no directory part, nothing that leaves the base directory.
bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\0') return false;
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::shared_ptr<SaveFileSystem> makePosixSaveFileSystem() { return std::make_shared<PosixSaveFileSystem>(); }

Saver::Saver(engine::Engine& engine) : Saver(engine, makePosixSaveFileSystem()) {}

Saver::Saver(engine::Engine& engine, std::shared_ptr<SaveFileSystem> fileSystem)
    : m_engine(engine), m_fs(std::move(fileSystem)) {}

std::string Saver::digestOf(const std::string& jsonText) {
    // Framed without a copy of the text (a content cache is tens of megabytes).
    return engine::md5Hex({kDigestPrefix, jsonText, kDigestSuffix});
}

namespace {

// A Save that stopped between its two renames leaves the new data in place, the old digest
// (or none) beside it, and the new digest under its temporary name. Putting that digest in
// place finishes the interrupted Save; a temporary digest that does not match the data is
// left alone (the next Save overwrites it).
void finishInterruptedSave(SaveFileSystem& fs, const std::string& dataPath, const std::string& digestPath) {
    std::optional<std::string> pending = fs.readFile(Saver::tempFileName(digestPath), kMaxDigestBytes);
    if (!pending) return;
    std::optional<std::string> text = fs.readFile(dataPath, Saver::kMaxFileBytes);
    if (!text || Saver::digestOf(*text) != *pending) return;
    std::optional<std::string> current = fs.readFile(digestPath, kMaxDigestBytes);
    if (current && *current == *pending) {
        fs.remove(Saver::tempFileName(digestPath));
    } else if (fs.rename(Saver::tempFileName(digestPath), digestPath)) {
        fs.syncDirectory(directoryOf(digestPath));
    }
}

// strerror for the writing thread (strerror itself may share one buffer between threads).
std::string errorText(int err) {
    char buf[256];
    return std::string(strerror_r(err, buf, sizeof buf));
}

// Past this many bytes of records on their way, Save waits for the disk to catch up. Room for
// the largest record (the celebrity cache) beside 64 MiB of others: a small save made while a
// large cache is being written (the first question's, just after the content came) must not
// hold the game thread until that cache is on disk (a second at a million lies).
constexpr size_t kMaxPendingBytes = Saver::kMaxFileBytes + 64u * 1024u * 1024u;

// The durable part of a Save, run by the background queue. What went wrong comes back as
// console lines.
std::vector<std::string> writeRecord(SaveFileSystem& fs, const std::string& fileName, const std::string& dataPath,
                                     const std::string& digestPath, const std::string& text, bool skipDigest) {
    std::vector<std::string> lines;
    const std::string dataTemp = Saver::tempFileName(dataPath);
    const std::string digestTemp = Saver::tempFileName(digestPath);
    if (!skipDigest) finishInterruptedSave(fs, dataPath, digestPath);

    auto fail = [&](const char* what, int err) {
        fs.remove(dataTemp);
        if (!skipDigest) fs.remove(digestTemp);
        lines.push_back(std::string("saver: could not save ") + fileName + " (" + what +
                        (err ? std::string(": ") + errorText(err) : std::string()) + "); the old file is kept");
        return lines;
    };

    errno = 0;
    const std::string digest = skipDigest ? std::string() : Saver::digestOf(text);
    // The record the disk already holds, data and digest (a module saving at start what it
    // has just loaded): nothing is written again. The files are on disk, the temporary names
    // of an interrupted save are cleared and the directory synced, as a write leaves them.
    if (fs.holdsOnDisk(dataPath, text) && (skipDigest || fs.holdsOnDisk(digestPath, digest))) {
        fs.remove(dataTemp);
        if (!skipDigest) fs.remove(digestTemp);
        fs.syncDirectory(directoryOf(dataPath));
        return lines;
    }
    if (skipDigest) {
        if (!fs.writeFileDurably(dataTemp, text)) return fail("writing", errno);
    } else if (!fs.writeFilesDurably(dataTemp, text, digestTemp, digest)) {
        return fail("writing", errno);
    }
    errno = 0;
    if (!fs.rename(dataTemp, dataPath)) return fail("replacing", errno);
    if (!skipDigest) {
        errno = 0;
        if (!fs.rename(digestTemp, digestPath)) {
            // The new data is in place already; the temporary digest beside it still lets
            // Load accept it. Write the digest in place directly as a last resort.
            int err = errno;
            if (fs.writeFileDurably(digestPath, digest)) {
                fs.remove(digestTemp);
            } else {
                lines.push_back("saver: could not put the digest of " + fileName + " in place (" + errorText(err) +
                                "); it stays beside it under a temporary name");
            }
        }
    }
    fs.syncDirectory(directoryOf(dataPath));
    return lines;
}

}  // namespace

void Saver::Save(const nlohmann::json& data, const std::string& fileName, bool skipDigest, engine::BaseDir baseDir) {
    // The record as it is now: the caller may change it before the disk gets it.
    SaveText(engine::toJson(data), fileName, skipDigest, baseDir);
}

void Saver::SaveText(std::string jsonText, const std::string& fileName, bool skipDigest, engine::BaseDir baseDir) {
    if (!isPlainName(fileName)) {
        m_engine.print("saver: not saved, \"" + fileName + "\" is not a plain file name");
        return;
    }
    const std::string dataPath = m_engine.files().pathForFile(fileName, baseDir);
    const std::string digestPath = m_engine.files().pathForFile(digestFileName(fileName), baseDir);
    auto text = std::make_shared<const std::string>(std::move(jsonText));
    if (text->size() > kMaxFileBytes) {
        m_engine.print("saver: not saved, " + fileName + " would be " + std::to_string(text->size()) + " bytes");
        return;
    }
    std::shared_ptr<engine::PendingSaves> pending = m_engine.pendingSaves();
    engine::BackgroundQueue& queue = m_engine.background();
    if (pending->bytes() > kMaxPendingBytes) m_engine.finishBackgroundWork();
    const uint64_t number = pending->add(dataPath, text);
    engine::Engine* eng = &m_engine;
    queue.post([fs = m_fs, pending, fileName, dataPath, digestPath, text, skipDigest, number, &queue, eng] {
        std::vector<std::string> lines = writeRecord(*fs, fileName, dataPath, digestPath, *text, skipDigest);
        pending->done(dataPath, number);
        if (!lines.empty()) {
            queue.postResult([eng, lines] {
                for (const auto& l : lines) eng->print(l);
            });
        }
    });
}

void Saver::flush() { m_engine.finishBackgroundWork(); }

// A guarded record from disk: an interrupted save finished first, the digest compared
// before decoding (a mismatch gives nothing whatever the text holds).
static std::optional<std::string> loadGuardedText(SaveFileSystem& fs, const std::string& dataPath,
                                                  const std::string& digestPath) {
    finishInterruptedSave(fs, dataPath, digestPath);
    std::optional<std::string> stored = fs.readFile(digestPath, kMaxDigestBytes);
    if (!stored) return std::nullopt;
    std::optional<std::string> text = fs.readFile(dataPath, Saver::kMaxFileBytes);
    if (!text) return std::nullopt;
    if (Saver::digestOf(*text) != *stored) return std::nullopt;
    return text;
}

static std::optional<nlohmann::json> loadGuarded(SaveFileSystem& fs, const std::string& dataPath,
                                                 const std::string& digestPath) {
    std::optional<std::string> text = loadGuardedText(fs, dataPath, digestPath);
    if (!text) return std::nullopt;
    return engine::parseJson(*text);
}

std::optional<nlohmann::json> Saver::Load(const std::string& fileName, bool skipDigest, engine::BaseDir baseDir) {
    if (!isPlainName(fileName)) return std::nullopt;
    const std::string dataPath = m_engine.files().pathForFile(fileName, baseDir);
    const std::string digestPath = m_engine.files().pathForFile(digestFileName(fileName), baseDir);
    // A save still on its way is the record: the disk holds an older one.
    if (std::shared_ptr<const std::string> text = m_engine.pendingSaves()->latest(dataPath)) {
        return engine::parseJson(*text);
    }
    if (skipDigest) {
        std::optional<std::string> text = m_fs->readFile(dataPath, kMaxFileBytes);
        if (!text) return std::nullopt;
        return engine::parseJson(*text);
    }
    return loadGuarded(*m_fs, dataPath, digestPath);
}

std::function<std::optional<nlohmann::json>()> Saver::loader(const std::string& fileName) const {
    if (!isPlainName(fileName)) return [] { return std::optional<nlohmann::json>(); };
    const std::string dataPath = m_engine.files().pathForFile(fileName, engine::BaseDir::documents);
    const std::string digestPath = m_engine.files().pathForFile(digestFileName(fileName), engine::BaseDir::documents);
    return [fs = m_fs, pending = m_engine.pendingSaves(), dataPath, digestPath]() -> std::optional<nlohmann::json> {
        if (std::shared_ptr<const std::string> text = pending->latest(dataPath)) return engine::parseJson(*text);
        return loadGuarded(*fs, dataPath, digestPath);
    };
}

std::shared_ptr<const std::string> Saver::LoadText(const std::string& fileName) { return textLoader(fileName)(); }

std::function<std::shared_ptr<const std::string>()> Saver::textLoader(const std::string& fileName) const {
    if (!isPlainName(fileName)) return [] { return std::shared_ptr<const std::string>(); };
    const std::string dataPath = m_engine.files().pathForFile(fileName, engine::BaseDir::documents);
    const std::string digestPath = m_engine.files().pathForFile(digestFileName(fileName), engine::BaseDir::documents);
    return
        [fs = m_fs, pending = m_engine.pendingSaves(), dataPath, digestPath]() -> std::shared_ptr<const std::string> {
            if (std::shared_ptr<const std::string> text = pending->latest(dataPath)) return text;
            std::optional<std::string> text = loadGuardedText(*fs, dataPath, digestPath);
            if (!text) return nullptr;
            return std::make_shared<const std::string>(std::move(*text));
        };
}

}  // namespace kit
