#pragma once
// Guarded save files: a JSON data file plus a digest file of the same name with "__" in
// front, holding the lower-case hex MD5 of prefix + JSON text + suffix. A pair that does
// not match loads as nothing, so a changed, cut or half-written file counts as absent.
//
// Save never leaves a state in which Load loses an existing record: both new files are
// written under temporary names in the same directory and flushed to disk, then put in
// place by rename (data first, then digest). A crash between the two renames leaves the
// new data beside the old digest and the new digest under its temporary name; Load and the
// next Save finish that rename when the temporary digest matches the data. Apart from
// that, Load never changes or deletes a file: a damaged pair simply loads as nothing. A save
// of what the pair already holds (the record as it was loaded) writes nothing again: the
// pair is flushed where it is, which costs a read instead of two writes and two renames.
//
// Save takes the record's text on the game thread and hands the writing to the engine's
// background queue, so the game thread never waits for the disk. Saves reach the disk one
// at a time in the order they were made, so after a crash the files hold the records as they
// were after some Save, never a mix that did not exist. Until its save is on disk, Load of
// that file (from any Saver of the same engine: the engine keeps the saves on their way,
// engine/pending_saves.h) gives the record last saved. A save that fails
// prints its line on the game thread at the next frame. flush() waits for every save made.
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/files.h"

namespace engine {
class Engine;
}

namespace kit {

// The file operations Save and Load need, so tests can stop a Save at any step.
class SaveFileSystem {
public:
    virtual ~SaveFileSystem() = default;
    // Whole-file read of a regular file of at most maxBytes; nothing otherwise.
    virtual std::optional<std::string> readFile(const std::string& path, size_t maxBytes) = 0;
    // Creates or truncates the file, writes all of data, flushes it to disk, closes it.
    virtual bool writeFileDurably(const std::string& path, const std::string& data) = 0;
    // The same for a file and its digest: both are complete and on disk when it returns
    // true. The POSIX form writes both before flushing either, so one journal commit can
    // carry both; this default writes them one after the other.
    virtual bool writeFilesDurably(const std::string& path1, const std::string& data1, const std::string& path2,
                                   const std::string& data2) {
        return writeFileDurably(path1, data1) && writeFileDurably(path2, data2);
    }
    // Atomically replaces `to` by `from` (same directory).
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // Removes a file; harmless when it does not exist.
    virtual bool remove(const std::string& path) = 0;
    // Flushes a directory's entries (the renames) to disk.
    virtual bool syncDirectory(const std::string& dir) = 0;
    // True when the file at path is a regular file of its own (no link) holding exactly data,
    // and is on disk once this returns: a save of data then has nothing to write. This
    // default always says no, so every save writes.
    virtual bool holdsOnDisk(const std::string& path, const std::string& data) {
        (void)path;
        (void)data;
        return false;
    }
};

// POSIX files: open/write/fsync/close, rename(2), unlink(2); a file already holding a save's
// bytes is read back and flushed instead of written again.
std::shared_ptr<SaveFileSystem> makePosixSaveFileSystem();

class Saver {
public:
    explicit Saver(engine::Engine& engine);
    Saver(engine::Engine& engine, std::shared_ptr<SaveFileSystem> fileSystem);

    void Save(const nlohmann::json& data, const std::string& fileName, bool skipDigest = false,
              engine::BaseDir baseDir = engine::BaseDir::documents);
    // Save for a record whose JSON text the caller has made (in engine::toJson's form), for
    // records too large to turn into text again at every save.
    void SaveText(std::string jsonText, const std::string& fileName, bool skipDigest = false,
                  engine::BaseDir baseDir = engine::BaseDir::documents);
    std::optional<nlohmann::json> Load(const std::string& fileName, bool skipDigest = false,
                                       engine::BaseDir baseDir = engine::BaseDir::documents);
    // Load for a background job: the function reads the record as Load does (guarded, in the
    // documents directory) and may run on any thread, also after this Saver has gone.
    std::function<std::optional<nlohmann::json>()> loader(const std::string& fileName) const;
    // Load's checked text, not decoded, for a record its caller reads in its own way (the
    // celebrity cache, tens of megabytes, is read without a document of it). Shared, as a save
    // still on its way is the record and its text is not copied.
    std::shared_ptr<const std::string> LoadText(const std::string& fileName);
    // LoadText for a background job, as loader is Load's. Run as a job of the engine's
    // background queue, it reads behind every save made before the job was posted (or takes
    // the text of a save made since, still on its way), and no save replaces the file while
    // it reads.
    std::function<std::shared_ptr<const std::string>()> textLoader(const std::string& fileName) const;
    // Game thread: returns when every save made so far is on disk (or has failed and said so).
    void flush();

    // The framing of the digest; fixed for every version of the game.
    static constexpr const char* kDigestPrefix = "QBL";
    static constexpr const char* kDigestSuffix = "YQZ";
    // Files above this size are no record the game writes; they load as nothing.
    // The largest is the celebrity cache, as large as the content reply's cap (256 MiB, a
    // million lies).
    static constexpr size_t kMaxFileBytes = 256u * 1024u * 1024u;

    // Digest text of a data file's text (32 lower-case hex digits).
    static std::string digestOf(const std::string& jsonText);
    // Names of the files that make up a guarded save file.
    static std::string digestFileName(const std::string& fileName) { return "__" + fileName; }
    static std::string tempFileName(const std::string& fileName) { return fileName + "~new"; }

private:
    engine::Engine& m_engine;
    std::shared_ptr<SaveFileSystem> m_fs;
};

}  // namespace kit
