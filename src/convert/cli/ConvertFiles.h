#pragma once
// The batch converter's work, apart from its command line: reading a file in
// blocks as lines of text, writing a file atomically as it is produced, and
// the line-by-line conversions between them. A line too long to be held
// whole is handed on in pieces, cut where the conversion allows it (see
// convert/RowCuts.h), so memory stays bounded whatever the size of the file
// and the length of its lines.

#include "convert/Convert.h"
#include "tables/CodePage.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

// Which file a name or a descriptor stands for, as the system tells it.
struct FileIdentity {
    enum class Kind { Regular, Directory, Other };
    dev_t device = 0;
    ino_t inode = 0;
    Kind kind = Kind::Other;

    // None when the descriptor cannot be asked.
    static std::optional<FileIdentity> OfDescriptor(int fd);
    // Through symbolic links; none when no file answers to the name (the
    // system's error number in `err`).
    static std::optional<FileIdentity> OfPath(const std::string& path, int& err);
};

enum class OutputVerdict {
    Writable,
    SameAsInput,     // the conversion would destroy its input while reading it
    Directory,
    NotRegularFile,  // a device, a pipe, a socket: the finished file would replace it
};

// Whether the converter may write its result where it is asked to. `output`
// is the file found at the output's name (after its links; none when there is
// no file yet) or, with `standardOutput`, the standard output; `input` is the
// file being read (none when unknown). Standard output may be a pipe, a
// terminal or a device, as a shell arranges it (the terminal the input is
// typed at too), but never the file being read.
OutputVerdict JudgeOutput(const std::optional<FileIdentity>& input, const std::optional<FileIdentity>& output,
                          bool standardOutput);

// A file read block by block ("-" = standard input).
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Returns false and an Italian reason on failure.
    bool Open(const std::string& path, std::string& error);
    // Appends up to `count` bytes to `bytes`; 0 at the end of the file, -1 on
    // failure (the reason in `error`).
    long Read(std::string& bytes, std::size_t count, std::string& error);
    // The place of the next byte read, for a file that can be read again from
    // a place (a regular file, also as standard input); -1 for one that
    // cannot (a pipe, a terminal).
    long long Position() const;
    bool Seek(long long position);
    // The file as messages name it: its path, or "lo standard input".
    std::string Name() const;
    // The file opened (standard input for "-").
    const std::optional<FileIdentity>& Identity() const { return identity_; }

private:
    int fd_ = -1;
    std::string path_;
    std::optional<FileIdentity> identity_;
};

// How the bytes of a text are read.
enum class TextEncoding {
    // By its byte-order mark (UTF-16 either order, UTF-8); without one, as
    // UTF-8 when all of it is well-formed UTF-8 with multi-byte sequences,
    // else as Windows-1252 (ReadsAsUtf8). A file that cannot be read twice
    // (a pipe) is taken as UTF-8 from its first multi-byte sequence on when
    // that one is well-formed, and a malformed one later stops the reading
    // with an error instead of decoding it wrongly.
    Detected,
    Utf8,         // told so: a malformed sequence stops the reading with an error
    Windows1252,  // told so
};

// How a piece of a line ends (see LineReader::NextPiece).
enum class PieceEnd {
    Line,   // the line ends with it
    Space,  // the line was cut at a space, which belongs to neither piece
    Cut,    // the line was cut between two codes; the next piece goes on at once
};

// Where a line too long to be held whole may be cut.
struct LineCut {
    // Whether `line` (a line's text from the piece's start on) may be cut at
    // position k, 0 < k < line.size() - 1.
    std::function<bool(std::u16string_view line, std::size_t k)> allowed;
    // The code at a cut is a space that the caller writes itself.
    bool dropsSpace = true;

    // Cuts that leave the conversions' results as they are (see RowCuts),
    // learnt from the tables when a line first needs cutting.
    static LineCut InUnicodeRows(const CharacterTables& tables);
    static LineCut InSixDotRows(const CharacterTables& tables);
    // Anywhere but inside a surrogate pair: for text that is copied.
    static LineCut Anywhere();
};

// Reads a file as lines: a line ends at CR LF, LF or a lone CR; a final line
// break starts no further line (so "" has no lines), as SplitLines does.
class LineReader {
public:
    // A line is cut into pieces of about `pieceLength` codes; a line without a
    // place to cut it for more than `longestUncut` codes is refused.
    LineReader(InputFile& file, TextEncoding encoding, std::size_t blockSize = kDefaultBlock,
               std::size_t pieceLength = kDefaultPiece, std::size_t longestUncut = kLongestUncut);

    // The next line, without its line break; valid until the next call.
    // False at the end of the file, on a read failure or for a line longer
    // than `longestUncut` (see Failed()).
    bool Next(std::u16string_view& line);
    // The next piece of a line: the rest of the line when it ends within
    // about `pieceLength` codes, else the part before the last place `cut`
    // allows within them (or the first after them). Valid until the next
    // call.
    bool NextPiece(std::u16string_view& piece, PieceEnd& end, const LineCut& cut);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

    static constexpr std::size_t kDefaultBlock = 16 * 1024;
    static constexpr std::size_t kDefaultPiece = 64 * 1024;
    static constexpr std::size_t kLongestUncut = 1024 * 1024;

private:
    // Unknown: the byte-order mark not yet seen; Undecided: no mark, and only
    // ASCII so far in a file that cannot be read twice.
    enum class Form { Unknown, Undecided, Utf8, Utf16Le, Utf16Be, Windows1252 };
    bool Fill();  // decodes one more block into text_; false at the end
    void Decode(bool atEnd);
    Form FormOfTheRest();  // for a file without mark, from its bytes
    bool Take(std::u16string_view& piece, PieceEnd& end, const LineCut* cut);
    // The place to cut the line held from pos_ on, or npos.
    std::size_t FindCut(const LineCut& cut);

    InputFile& file_;
    std::size_t blockSize_, pieceLength_, longestUncut_;
    TextEncoding encoding_;
    Form form_;
    bool strictUtf8_;           // a malformed sequence is an error
    long long decoded_ = 0;     // bytes decoded so far (after the mark), for the error
    std::string bytes_;     // read, not yet decoded
    std::u16string text_;   // decoded, from pos_ on not yet returned
    std::size_t pos_ = 0;
    std::size_t cutSearched_ = 0;  // places before pos_ + this were tried for a cut
    std::size_t lineNumber_ = 1;   // of the line at pos_
    bool atEnd_ = false;
    std::string error_;
};

// A file written as it is produced, atomically: the bytes go to a temporary
// file in the target's folder, which replaces the target only on Commit, so
// that a failure never leaves a partial file in place of an existing one.
// "-" writes to the standard output instead.
class AtomicOutput {
public:
    AtomicOutput() = default;
    ~AtomicOutput();  // without Commit the temporary file is removed
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    // Each returns false and an Italian reason on failure. `input` is the
    // file being read: the output may not be that file (see JudgeOutput).
    bool Open(const std::string& path, std::string& error, const std::optional<FileIdentity>& input = std::nullopt);
    bool Write(std::string_view bytes, std::string& error);
    bool Commit(std::string& error);

private:
    void Discard();

    int fd_ = -1;
    bool toStdout_ = false;
    std::string path_, target_, temp_;
    std::optional<FileIdentity> input_;
};

// Output of the Unicode -> 6-dot conversion: the 6-dot document (Windows-1252)
// or the same text in UTF-8.
enum class SixDotOutputForm { Document, Utf8 };
enum class UnicodeOutputForm { Utf16Document, Utf8 };

struct ConvertResult {
    bool ok = true;
    std::string error;      // Italian, when !ok
    Windows1252Loss loss;   // what the 6-dot document could not hold
    UnkeptRows unkept;      // the rows their 6-dot text would not give back
};

// Unicode text -> 6-dot text, line by line (each line normalised to NFC
// first), CR LF after every line; each row's 6-dot text is converted back
// to tell what would not come back.
ConvertResult ConvertToSixDot(const CharacterTables& tables, LineReader& in, AtomicOutput& out,
                              SixDotOutputForm form);

// The 6-dot rows of a Unicode text, whole (for the paginated braille files).
std::optional<Rows> ReadSixDotRows(const CharacterTables& tables, LineReader& in, std::string& error);

// 6-dot document -> Unicode text, line by line: FF FE then UTF-16 LE, or UTF-8
// without mark; CR LF after every line.
ConvertResult ConvertToUnicode(const CharacterTables& tables, LineReader& in, AtomicOutput& out, UnicodeMode mode,
                               UnicodeOutputForm form);

// Italian words for a system error number.
std::string SystemErrorReason(int err);
