/*
 * Makes sure the documents directory exists and can be written, then claims it for this process
 * with a file lock. The directory has to be prepared first, because taking the lock creates its
 * file but no directories. Failures come back as false or null with the reason in the error
 * string, which is left untouched on success.
 */
#include "documents_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string joined(const std::string& dir, const char* name) {
    return (!dir.empty() && dir.back() == '/') ? dir + name : dir + "/" + name;
}

}  // namespace

bool prepareDocumentsDir(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "no documents directory (set HOME or XDG_DATA_HOME, or use --documents DIR)";
        return false;
    }
    std::error_code ec;
    // Normalising first removes "." and ".." steps, so "a/./b/../c" creates a and a/c but no b.
    fs::path p = fs::path(dir).lexically_normal();
    fs::path partial;
    for (const auto& part : p) {
        partial /= part;
        if (partial.empty()) continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a directory is accepted as a path component.
        if (::stat(partial.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = "documents directory " + dir + " is unusable: " + partial.string() + " is not a directory";
                return false;
            }
            continue;
        }
        // EEXIST is tolerated because another process may create the directory between the stat
        // and this call.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create the documents directory " + dir + ": " + std::strerror(errno);
            return false;
        }
    }
    // Writable: the saves create temporary files beside the records and rename them.
    std::string probe = joined(dir, ".write-check");
    // Without O_EXCL, a probe file left by an interrupted run is reused instead of failing the
    // check.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "documents directory " + dir + " is not writable: " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (::unlink(probe.c_str()) != 0) {
        error = "documents directory " + dir + " is not writable: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::unique_ptr<DocumentsLock> DocumentsLock::acquire(const std::string& dir, std::string& error) {
    std::string path = joined(dir, ".lock");
    // No O_TRUNC here: the lock is not held yet, and truncating would erase the current owner's
    // process id.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since pread and close may overwrite errno before it is examined.
        int err = errno;
        std::string owner;
        char buf[32] = {};
        ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        if (n > 0) {
            // Stops at the first non-digit, so "4312\n" yields "4312"; an empty file leaves the
            // number out of the message.
            for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) owner += buf[i];
        }
        ::close(fd);
        if (err == EWOULDBLOCK) {
            error = "another copy of Quibbly" + (owner.empty() ? std::string() : " (process " + owner + ")") +
                    " is using the documents directory " + dir + "; close it or use --documents DIR";
        } else {
            error = "cannot lock " + path + ": " + std::strerror(err);
        }
        return nullptr;
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    // Written only once the lock is held. A failure here is ignored because the id serves just the
    // message; the lock itself stands.
    if (::ftruncate(fd, 0) == 0) {
        ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)ignored;
    }
    return std::unique_ptr<DocumentsLock>(new DocumentsLock(fd));
}

DocumentsLock::~DocumentsLock() {
    // Closing the descriptor releases the lock; the file stays for the next run.
    ::close(m_fd);
}

}  // namespace engine
