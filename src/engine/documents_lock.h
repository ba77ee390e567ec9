#pragma once
// The documents directory as one running game owns it. Two copies of the game on one
// directory would overwrite each other's saves, and a directory that cannot be written loses
// the player's progress unseen, so start-up checks both before anything is loaded: main
// calls prepareDocumentsDir, then holds a DocumentsLock for the rest of the run.
#include <memory>
#include <string>

namespace engine {

// Creates the directory (owner-only, parents too) when it is missing, then checks that it is
// a directory in which a file can be created and removed. False with one line saying why.
bool prepareDocumentsDir(const std::string& dir, std::string& error);

// An exclusive lock on the file ".lock" in the documents directory (flock: the kernel lets go
// when the process ends, however it ends, so a crash leaves no stale lock). The file holds
// the owner's process id, for the message a second copy prints.
class DocumentsLock {
public:
    // Nothing, with one line in error, when another process holds the lock or the file
    // cannot be opened.
    static std::unique_ptr<DocumentsLock> acquire(const std::string& dir, std::string& error);
    ~DocumentsLock();
    DocumentsLock(const DocumentsLock&) = delete;
    DocumentsLock& operator=(const DocumentsLock&) = delete;

private:
    explicit DocumentsLock(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace engine
