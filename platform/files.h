// The files of the working directory, reached by DOS names.
//
// Names are blind to case: a name resolves to an existing entry whatever its
// case (MOTOR.EVN and motor.evn are one file); a new file is created with the
// name as given.  A leading drive ("C:") is dropped, "\" and "/" both separate
// directories, a relative name is relative to the FileSystem's root (the
// working directory, the project's home).  Names are CP437 and become UTF-8
// on disk.  Failures raise plat::IoError carrying errno (or ErrorCode).
//
// A file that is replaced whole is written beside it under a temporary name
// and renamed into place when complete: use WriteAll/WriteLines, or
// OpenReplace and Close().  The files one operation replaces together go
// through one WriteAll of their images.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class Create { Never, IfMissing };

// Random-access file of fixed-length records numbered from 1.  Unbuffered,
// so two handles on one file always agree.
class RecordFile {
public:
    // A file opened read-only refuses every write with kReadOnlyFile.
    RecordFile(int fd, int recordLength, std::string name, bool readOnly = false);
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    int RecordLength() const { return recLen_; }
    // Reads record n into out (RecordLength() bytes).  Returns false when the
    // record lies wholly or partly past the end: the missing bytes read zero.
    // A record number below 1 raises IoError kBadRecordNumber.
    bool ReadInto(int64_t n, std::span<uint8_t> out);
    std::vector<uint8_t> Read(int64_t n);
    // Whether the last Read/ReadInto went past the end of the file.
    bool PastEnd() const { return pastEnd_; }
    // Writes record n; past the end the file grows and the gap reads zero.
    // Shorter data is padded with zeros to the record length.
    void Write(int64_t n, std::span<const uint8_t> data);
    // Several consecutive records from record n on in one read or write:
    // out.size() and data.size() are whole records.  Bytes past the end read
    // zero; ReadRecords returns false when it went past the end.
    bool ReadRecords(int64_t n, std::span<uint8_t> out);
    void WriteRecords(int64_t n, std::span<const uint8_t> data);
    int64_t LengthBytes() const;
    int64_t RecordCount() const { return LengthBytes() / recLen_; }
    // Cuts the file to its first `records` records.
    void Truncate(int64_t records);
    void Close();

private:
    int fd_;
    int recLen_;
    std::string name_;
    bool readOnly_;
    bool pastEnd_ = false;
};

// A text file read line by line.  Lines end in CR LF, LF or a lone CR; 0x1A
// ends the file.  Contents stay CP437.
class TextReader {
public:
    TextReader(std::string contents, std::string name);
    // The rest of the current line, or nullopt at the end of the file.
    std::optional<std::string> ReadLine();
    // Skips spaces, tabs, commas and line ends, reads a signed decimal number
    // (fraction and exponent allowed, rounded to the nearest whole number),
    // then skips trailing spaces and the line end if the line ends there.
    // nullopt at the end of the file or when no number stands there (nothing
    // is consumed then but the separators).
    std::optional<int64_t> ReadNumber();
    bool AtEnd() const { return pos_ >= text_.size(); }
    const std::string &Name() const { return name_; }
    void Close() {}

private:
    void SkipLineEnd();
    std::string text_;
    size_t pos_ = 0;
    std::string name_;
};

// A text file written with CR LF line ends, buffered, flushed on Close().
// A writer opened by OpenReplace writes a temporary file that Close() renames
// over the target; destroyed without Close() it is discarded and the old file
// stays.  A plain writer destroyed without Close() flushes what it has.
class TextWriter {
public:
    // tempName and target (the path ReplacedPath gave) for a replacing writer.
    TextWriter(int fd, std::string name, std::string tempName, std::string target,
               class FileSystem *owner);
    ~TextWriter();
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    void Write(std::string_view cp437);
    void WriteLine(std::string_view cp437); // the text and CR LF
    void NewLine();
    // Sign or space, the decimal digits, one space.
    void WriteNumber(int64_t n);
    void Close();

private:
    void FlushBuffer();
    int fd_;
    std::string name_;
    std::string tempName_; // empty for a plain writer
    std::string target_;
    FileSystem *owner_;
    std::string buffer_;
};

// The work files that whole-file replaces write beside their target:
// "~K" followed by eight hexadecimal digits and ".TMP".  One left behind was
// a replace that never finished.
inline constexpr char kTempPrefix[] = "~K";
bool IsWorkFileName(std::string_view name);

// Resolved form of a DOS name.
struct ResolvedName {
    std::string path; // relative to the root, or absolute
    bool exists = false;
};

// One file of a replace of several files together: its name and its whole
// new contents.
struct FileImage {
    std::string_view name;
    std::span<const uint8_t> bytes;
};

// The bytes of a text file of these lines, each ended by CR LF.
std::string TextFileBytes(const std::vector<std::string> &lines);

class FileSystem {
public:
    // Rooted at a directory ("." in production, a scratch directory in tests).
    explicit FileSystem(std::string rootDir = ".");
    virtual ~FileSystem();
    FileSystem(const FileSystem &) = delete;
    FileSystem &operator=(const FileSystem &) = delete;

    const std::string &Root() const { return rootDir_; }

    std::unique_ptr<RecordFile> OpenRecords(std::string_view dosName, int recordLength,
                                            Create create);
    // Throws IoError ENOENT when the file does not exist.
    std::unique_ptr<TextReader> OpenRead(std::string_view dosName);
    std::unique_ptr<TextWriter> OpenWrite(std::string_view dosName, bool append);
    // Written beside the target, renamed into place by Close().
    std::unique_ptr<TextWriter> OpenReplace(std::string_view dosName);

    // The names of the working directory's own files (no directories).
    std::vector<std::string> FileNames();

    // Never creates anything.
    bool Exists(std::string_view dosName);
    // The name is a directory ("" and a drive's root: the working directory).
    bool IsDirectory(std::string_view dosName);
    std::optional<int64_t> Length(std::string_view dosName);
    // A missing file is not an error: returns whether one was deleted.
    bool DeleteIfExists(std::string_view dosName);
    // DOS rename: fails with EEXIST when the target exists (in any case),
    // except for a change of case only.
    void Rename(std::string_view from, std::string_view to);
    // Both names are one file (same inode, or not existing yet and equal
    // ignoring case).
    bool SameFile(std::string_view a, std::string_view b);

    // Whole files.  WriteAll/WriteLines replace the file through a temporary
    // file and a rename.  ReadAll throws IoError ENOENT for a missing file.
    std::vector<uint8_t> ReadAll(std::string_view dosName);
    void WriteAll(std::string_view dosName, std::span<const uint8_t> bytes);
    // Replaces the files of one operation together: every work file is
    // written and synced first, then each is renamed over its file, then
    // each directory is synced once.  A failure before the renames (a file
    // refused, a write or a sync failing) leaves every file as it was; a
    // rename that fails leaves the files before it new and the others old.
    // No work file stays behind; the failure raises IoError with the name
    // of the file it concerns.
    void WriteAll(std::span<const FileImage> files);
    std::vector<std::string> ReadLines(std::string_view dosName);
    void WriteLines(std::string_view dosName, const std::vector<std::string> &lines);

    // A new, empty file with a unique name in the directory of target,
    // created exclusively; returns its name for OpenRecords/OpenWrite.
    std::string CreateTemp(std::string_view target);
    // The path a replace of `target` writes: the file a link stands for.
    // Throws IoError(kReadOnlyFile) for a file the user may not change.
    std::string ReplacedPath(std::string_view target);
    // Renames from over to, replacing to (in whatever case it exists).
    void ReplaceFile(std::string_view from, std::string_view to);

    // Platform internals (list devices, serial port): the resolved entry and
    // a raw descriptor opened relative to the root (O_CLOEXEC added).
    ResolvedName Resolve(std::string_view dosName);
    int OpenRaw(std::string_view dosName, int flags, const char *op);

protected:
    // Waits until what fd holds (a file, or a directory's entries) is on the
    // disk; raises IoError with `name`.  Every replace syncs through here.
    virtual void Sync(int fd, bool directory, const std::string &name);

private:
    friend class TextWriter;
    // A work file written and synced, the path it replaces and its name.
    struct WorkFile {
        std::string work, target, name;
    };
    std::string CreateTempFor(const std::string &replaced, std::string_view target);
    void SyncPath(const std::string &path, bool directory, const std::string &name);
    // Renames every work file over its target, then syncs each directory
    // once; the work files of a failed rename and after it are deleted.
    void Install(const std::vector<WorkFile> &group);
    void DeleteWorkFiles(const std::vector<WorkFile> &group, std::size_t from);

    std::string rootDir_;
    int rootFd_;
    unsigned tempCounter_ = 0;
};

// ASCII case folding, as DOS names compare.
std::string UpperAscii(std::string_view s);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Whether the last part of a DOS name (after any drive or directory) holds a
// dot: "PUMP.MNE", "C:\\PLANT\\PUMP.X"; not "..\\PUMP".
bool HasExtension(std::string_view dosName);

// The platform path of a DOS name before case resolution: spaces trimmed,
// drive dropped, "\" made "/", CP437 made UTF-8.
std::string TranslateName(std::string_view dosName);

} // namespace plat
