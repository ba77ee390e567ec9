#pragma once
// Files: the documents directory (the player's data; created owner-only) and the read-only
// resources directory (the packaged assets). Names given by the game are plain relative
// names; whole-file reading and writing.
#include <optional>
#include <string>

namespace engine {

enum class BaseDir { documents, resources, temporary };

class Files {
public:
    // Creates documentsDir (mode 0700) when missing.
    Files(std::string documentsDir, std::string resourcesDir);
    const std::string& documentsDir() const { return m_documents; }
    const std::string& resourcesDir() const { return m_resources; }
    // Full path of a name in a base directory.
    std::string pathForFile(const std::string& name, BaseDir base = BaseDir::resources) const;
    bool exists(const std::string& fullPath) const;
    // The most a whole-file read takes by default: as much as the largest reply or save file.
    static constexpr size_t kMaxReadBytes = 96u * 1024u * 1024u;
    // Whole-file read of a regular file of at most maxBytes; nothing for a missing file, a
    // directory, a FIFO or device (never waited on), a larger file, or a read error.
    std::optional<std::string> readFile(const std::string& fullPath, size_t maxBytes = kMaxReadBytes) const {
        return readFileAt(fullPath, maxBytes);
    }
    // The same on any thread (it uses nothing of a Files).
    static std::optional<std::string> readFileAt(const std::string& fullPath, size_t maxBytes = kMaxReadBytes);
    // The first maxBytes of a regular file at most (all of a shorter one), for logs read from
    // their start; nothing for a missing file or anything but a regular file. Any thread.
    static std::optional<std::string> readFileHead(const std::string& fullPath, size_t maxBytes);
    // Whole-file write (truncating); false on failure.
    bool writeFile(const std::string& fullPath, const std::string& data) const;
    // A whole file that is the player's alone (0600), for records kept outside the save
    // files: written under a temporary name beside it (fullPath + "~new", made afresh, never
    // through a link) and renamed over the name, so a link planted at the name is replaced
    // rather than followed and a FIFO there is never opened. False on failure (a directory at
    // the name, a full disk); the old file then stays.
    static bool writePrivateFile(const std::string& fullPath, const std::string& data);
    // Appends text to a log that is the player's alone (0600), never through a link and
    // never waiting on a FIFO or device at its name. When the text would take the log past
    // rotateBytes, it becomes fullPath + ".1" (replacing an older one) and a new log starts.
    // False when nothing was written.
    static bool appendPrivateFile(const std::string& fullPath, const std::string& text, size_t rotateBytes);

    // Finds the resources directory: an override when given, else the installed layout
    // (share/quibbly/assets beside the program's bin directory), else "assets" beside the
    // executable or up to three levels up (build trees), else "" (not found).
    static std::string findResourcesDir(const std::string& executablePath, const std::string& overrideDir);
    // $XDG_DATA_HOME/quibbly, else ~/.local/share/quibbly.
    static std::string defaultDocumentsDir();

private:
    std::string m_documents, m_resources, m_temporary;
};

}  // namespace engine
