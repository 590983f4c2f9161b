#include "ConvertFiles.h"

#include "convert/RowCuts.h"
#include "convert/Nfc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool WriteAll(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Output is handed to the file in pieces of about this size.
constexpr std::size_t kFlushBytes = 16 * 1024;

void AppendUtf16Le(std::u16string_view text, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size());
    char* w = out.data() + start;
    for (const char16_t c : text) {
        *w++ = static_cast<char>(c & 0xFF);
        *w++ = static_cast<char>(c >> 8);
    }
}

// What joins a piece to the next one in the output.
std::string_view JoinAfter(PieceEnd end) {
    switch (end) {
    case PieceEnd::Line: return "\r\n";
    case PieceEnd::Space: return " ";
    case PieceEnd::Cut: break;
    }
    return {};
}

// Runs the Unicode -> 6-dot conversion over the lines of `in`, piece by
// piece, handing each converted piece, how it ends and the piece it was
// made from, as NFC, to `take` (views, valid during the call).
template <class Take>
bool EachSixDotPiece(const CharacterTables& tables, LineReader& in, Take take) {
    const LineCut cut = LineCut::InUnicodeRows(tables);
    SixDotRowStream rows(tables.greek);
    std::u16string_view piece;
    PieceEnd end = PieceEnd::Line, pendingEnd = PieceEnd::Line;
    std::u16string source[2];  // the piece awaiting its 6-dot text, and the one being read
    int pending = 0;
    while (in.NextPiece(piece, end, cut)) {
        source[1 - pending] = IsNfc(piece) ? std::u16string(piece) : NormalizeNfc(piece);
        if (const auto done = rows.Push(piece)) take(*done, pendingEnd, std::u16string_view(source[pending]));
        pendingEnd = end;
        pending = 1 - pending;
    }
    if (in.Failed()) return false;
    if (const auto last = rows.Finish()) take(*last, pendingEnd, std::u16string_view(source[pending]));
    return true;
}

// The position of the first CR or LF in text[from, size), or size. Eight
// codes at a time pass at once when none is at or below CR (rare in a line).
std::size_t LineBreakFrom(const char16_t* text, std::size_t from, std::size_t size) {
    std::size_t i = from;
    while (i < size) {
#ifdef __SSE2__
        if (i + 8 <= size) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            // Unsigned c <= CR: subtracting CR with saturation gives zero.
            const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(u'\r')), _mm_setzero_si128());
            if (!_mm_movemask_epi8(low)) {
                i += 8;
                continue;
            }
        }
#endif
        for (const std::size_t end = std::min(size, i + 8); i < end; ++i)
            if (text[i] == u'\n' || text[i] == u'\r') return i;
    }
    return size;
}

}  // namespace

std::string SystemErrorReason(int err) {
    switch (err) {
    case ENOENT: return "file o cartella inesistente";
    case EACCES:
    case EPERM: return "permesso negato";
    case EISDIR: return "è una cartella";
    case ENOTDIR: return "il percorso non è valido";
    case ENOSPC: return "spazio esaurito sul disco";
    case EROFS: return "disco di sola lettura";
    case EDQUOT: return "quota del disco superata";
    case EFBIG: return "file troppo grande";
    case EIO: return "errore di lettura o scrittura sul disco";
    default: return std::string("errore di sistema ") + std::to_string(err);
    }
}

// ------------------------------------------------------------------ which file

namespace {

std::optional<FileIdentity> IdentityOfStat(const struct stat& st) {
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.kind = S_ISREG(st.st_mode)   ? FileIdentity::Kind::Regular
              : S_ISDIR(st.st_mode) ? FileIdentity::Kind::Directory
                                    : FileIdentity::Kind::Other;
    return id;
}

std::string OutputRefusal(OutputVerdict verdict, const std::string& path) {
    const std::string name = path == "-" ? std::string("lo standard output") : path;
    switch (verdict) {
    case OutputVerdict::SameAsInput:
        return "impossibile scrivere " + name +
               ": è il file di ingresso, che la conversione distruggerebbe; indicare un altro file di uscita";
    case OutputVerdict::Directory: return "impossibile scrivere " + name + " (" + SystemErrorReason(EISDIR) + ")";
    case OutputVerdict::NotRegularFile:
        return "impossibile scrivere " + name +
               " (non è un file normale ma un dispositivo o un file speciale; per lo standard output usare \"-\")";
    case OutputVerdict::Writable: break;
    }
    return {};
}

}  // namespace

std::optional<FileIdentity> FileIdentity::OfDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return IdentityOfStat(st);
}

std::optional<FileIdentity> FileIdentity::OfPath(const std::string& path, int& err) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        err = errno;
        return std::nullopt;
    }
    err = 0;
    return IdentityOfStat(st);
}

OutputVerdict JudgeOutput(const std::optional<FileIdentity>& input, const std::optional<FileIdentity>& output,
                          bool standardOutput) {
    if (!output) return OutputVerdict::Writable;
    const bool same = input && input->device == output->device && input->inode == output->inode;
    // A terminal or a pipe may be read and written at once; a file may not.
    if (standardOutput)
        return same && output->kind == FileIdentity::Kind::Regular ? OutputVerdict::SameAsInput : OutputVerdict::Writable;
    if (same) return OutputVerdict::SameAsInput;
    switch (output->kind) {
    case FileIdentity::Kind::Regular: return OutputVerdict::Writable;
    case FileIdentity::Kind::Directory: return OutputVerdict::Directory;
    case FileIdentity::Kind::Other: return OutputVerdict::NotRegularFile;
    }
    return OutputVerdict::NotRegularFile;
}

// ------------------------------------------------------------------ input

InputFile::~InputFile() {
    if (fd_ > STDIN_FILENO) ::close(fd_);
}

bool InputFile::Open(const std::string& path, std::string& error) {
    path_ = path;
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error = errno == ENOENT ? "file non trovato: " + path
                                    : "impossibile aprire " + path + " (" + SystemErrorReason(errno) + ")";
            return false;
        }
    }
    identity_ = FileIdentity::OfDescriptor(fd_);
    return true;
}

long long InputFile::Position() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(::lseek(fd_, 0, SEEK_CUR));
}

bool InputFile::Seek(long long position) { return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) == position; }

std::string InputFile::Name() const { return path_ == "-" ? std::string("lo standard input") : path_; }

long InputFile::Read(std::string& bytes, std::size_t count, std::string& error) {
    const std::size_t start = bytes.size();
    bytes.resize(start + count);
    for (;;) {
        const ssize_t n = ::read(fd_, bytes.data() + start, count);
        if (n < 0 && errno == EINTR) continue;
        bytes.resize(start + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n < 0) error = "impossibile leggere " + Name() + " (" + SystemErrorReason(errno) + ")";
        return static_cast<long>(n);
    }
}

LineReader::LineReader(InputFile& file, TextEncoding encoding, std::size_t blockSize, std::size_t pieceLength,
                       std::size_t longestUncut)
    : file_(file),
      blockSize_(blockSize < 4 ? 4 : blockSize),
      pieceLength_(pieceLength < 2 ? 2 : pieceLength),
      longestUncut_(std::max(longestUncut, pieceLength_)),
      encoding_(encoding),
      form_(encoding == TextEncoding::Windows1252 ? Form::Windows1252 : Form::Unknown),
      strictUtf8_(encoding == TextEncoding::Utf8) {}

LineReader::Form LineReader::FormOfTheRest() {
    if (encoding_ == TextEncoding::Utf8) return Form::Utf8;
    // A file that can be read twice is read through once first: the whole of
    // it decides.
    if (atEnd_) return ReadsAsUtf8(CheckUtf8(bytes_)) ? Form::Utf8 : Form::Windows1252;  // all of it is here
    const long long here = file_.Position();
    if (here < 0) return Form::Undecided;
    Utf8Checker check;
    check.Add(bytes_);
    std::string block;
    while (check.WellFormedSoFar()) {
        block.clear();
        const long n = file_.Read(block, 64 * 1024, error_);
        if (n < 0) return Form::Windows1252;  // the error ends the reading
        if (n == 0) break;
        check.Add(block);
    }
    if (!file_.Seek(here)) {
        error_ = "impossibile leggere " + file_.Name() + " (" + SystemErrorReason(errno) + ")";
        return Form::Windows1252;
    }
    return ReadsAsUtf8(check.Finish()) ? Form::Utf8 : Form::Windows1252;
}

void LineReader::Decode(bool atEnd) {
    if (form_ == Form::Unknown) {
        // The byte-order mark, once enough bytes are there to tell.
        const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes_[i]); };
        if (bytes_.size() < 3 && !atEnd) return;
        std::size_t mark = 0;
        if (encoding_ == TextEncoding::Detected && bytes_.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) {
            form_ = Form::Utf16Le;
            mark = 2;
        } else if (encoding_ == TextEncoding::Detected && bytes_.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF) {
            form_ = Form::Utf16Be;
            mark = 2;
        } else if (bytes_.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
            form_ = Form::Utf8;
            mark = 3;
        } else {
            form_ = Form::Unknown;
        }
        bytes_.erase(0, mark);
        if (form_ == Form::Unknown) form_ = FormOfTheRest();
        if (!error_.empty()) return;
    }
    std::size_t used = 0;
    switch (form_) {
    case Form::Undecided: {
        // ASCII reads the same either way; the first other sequence decides,
        // once all of it is there.
        while (used < bytes_.size() && static_cast<unsigned char>(bytes_[used]) < 0x80) ++used;
        AppendFromWindows1252(std::string_view(bytes_).substr(0, used), text_);
        const std::string_view rest = std::string_view(bytes_).substr(used);
        if (rest.empty() || (rest.size() < 4 && !atEnd)) break;
        const Utf8Check first = CheckUtf8(rest.substr(0, std::min<std::size_t>(4, rest.size())));
        const bool wellFormed = first.wellFormed || first.firstMalformed > 0;  // (what follows it may be cut short)
        form_ = wellFormed ? Form::Utf8 : Form::Windows1252;
        strictUtf8_ = wellFormed;
        decoded_ += static_cast<long long>(used);
        bytes_.erase(0, used);
        Decode(atEnd);
        return;
    }
    case Form::Utf8:
        used = atEnd ? bytes_.size() : CompleteUtf8Prefix(bytes_);
        if (strictUtf8_) {
            const Utf8Check check = CheckUtf8(std::string_view(bytes_).substr(0, used));
            if (!check.wellFormed) {
                error_ = "impossibile leggere " + file_.Name() + ": al byte " +
                         std::to_string(decoded_ + static_cast<long long>(check.firstMalformed) + 1) +
                         " il testo non è UTF-8 valido" +
                         (encoding_ == TextEncoding::Detected
                              ? std::string(", come sembrava fin lì (indicare la codifica con --input-encoding "
                                            "windows-1252)")
                              : std::string());
                return;
            }
        }
        AppendUtf8(std::string_view(bytes_).substr(0, used), text_);
        break;
    case Form::Utf16Le:
    case Form::Utf16Be: {
        used = bytes_.size() & ~std::size_t{1};  // an odd final byte waits, or is dropped at the end
        const std::size_t start = text_.size();
        text_.resize(start + used / 2);
        const int hi = form_ == Form::Utf16Le ? 1 : 0;
        for (std::size_t i = 0; i < used; i += 2)
            text_[start + i / 2] = static_cast<char16_t>(static_cast<unsigned char>(bytes_[i + hi]) << 8 |
                                                         static_cast<unsigned char>(bytes_[i + 1 - hi]));
        if (atEnd) used = bytes_.size();
        break;
    }
    case Form::Windows1252:
        AppendFromWindows1252(bytes_, text_);
        used = bytes_.size();
        break;
    case Form::Unknown:
        break;
    }
    decoded_ += static_cast<long long>(used);
    bytes_.erase(0, used);
}

bool LineReader::Fill() {
    if (atEnd_) return false;
    text_.erase(0, pos_);
    pos_ = 0;
    const long n = file_.Read(bytes_, blockSize_, error_);
    if (n < 0) {
        atEnd_ = true;
        return false;
    }
    atEnd_ = n == 0;
    Decode(atEnd_);
    return true;
}

bool LineReader::Next(std::u16string_view& line) {
    PieceEnd end;
    return Take(line, end, nullptr);
}

bool LineReader::NextPiece(std::u16string_view& piece, PieceEnd& end, const LineCut& cut) {
    return Take(piece, end, &cut);
}

bool LineReader::Take(std::u16string_view& piece, PieceEnd& end, const LineCut* cut) {
    if (!error_.empty()) return false;
    std::size_t scan = pos_;
    for (;;) {
        const char16_t* const base = text_.data();
        const std::size_t size = text_.size();
        const std::size_t i = LineBreakFrom(base, scan, size);
        // A CR as the last code read may be the first half of CR LF.
        if (i < size && (base[i] == u'\n' || i + 1 < size || atEnd_)) {
            piece = std::u16string_view(base + pos_, i - pos_);
            end = PieceEnd::Line;
            pos_ = i + 1;
            if (base[i] == u'\r' && pos_ < size && base[pos_] == u'\n') ++pos_;
            cutSearched_ = 0;
            ++lineNumber_;
            return true;
        }
        if (atEnd_) {
            if (pos_ == size) return false;
            piece = std::u16string_view(base + pos_, size - pos_);
            end = PieceEnd::Line;
            pos_ = size;
            return true;
        }
        // No line break among the codes held: a long line is cut.
        const std::size_t held = size - pos_;
        if (cut && held > pieceLength_) {
            if (const std::size_t k = FindCut(*cut); k != std::u16string::npos) {
                piece = std::u16string_view(base + pos_, k);
                end = cut->dropsSpace ? PieceEnd::Space : PieceEnd::Cut;
                pos_ += cut->dropsSpace ? k + 1 : k;
                cutSearched_ = 0;
                return true;
            }
        }
        if (held > longestUncut_) {
            error_ = "la riga " + std::to_string(lineNumber_) + " è troppo lunga: oltre " +
                     std::to_string(longestUncut_) +
                     (cut ? " caratteri senza uno spazio fra due parole dove dividerla" : " caratteri");
            return false;
        }
        const std::size_t seen = i - pos_;
        if (!Fill()) {
            if (!error_.empty()) return false;
        }
        scan = pos_ + seen;
    }
}

std::size_t LineReader::FindCut(const LineCut& cut) {
    const std::u16string_view line(text_.data() + pos_, text_.size() - pos_);
    const std::size_t last = line.size() - 2;  // a cut needs a code after it
    const std::size_t first = std::max<std::size_t>(cutSearched_, 1);
    // The last place within the piece's length, else the first one after it.
    for (std::size_t k = std::min(pieceLength_, last) + 1; k-- > first;)
        if ((!cut.dropsSpace || line[k] == u' ') && cut.allowed(line, k)) return k;
    for (std::size_t k = std::max(first, pieceLength_ + 1); k <= last; ++k)
        if ((!cut.dropsSpace || line[k] == u' ') && cut.allowed(line, k)) return k;
    cutSearched_ = last + 1;
    return std::u16string::npos;
}

namespace {

// Cuts at the places RowCuts allows, which are worked out from the tables
// only when a line first needs cutting (most files have none that long).
LineCut RowCut(const CharacterTables& tables, bool (RowCuts::*allowed)(std::u16string_view, std::size_t) const) {
    auto cuts = std::make_shared<std::optional<RowCuts>>();
    return {[&tables, cuts, allowed](std::u16string_view line, std::size_t k) {
                if (!*cuts) cuts->emplace(tables);
                return ((**cuts).*allowed)(line, k);
            },
            true};
}

}  // namespace

LineCut LineCut::InUnicodeRows(const CharacterTables& tables) { return RowCut(tables, &RowCuts::InUnicodeRow); }

LineCut LineCut::InSixDotRows(const CharacterTables& tables) { return RowCut(tables, &RowCuts::InSixDotRow); }

LineCut LineCut::Anywhere() {
    return {[](std::u16string_view line, std::size_t k) { return !(line[k] >= 0xDC00 && line[k] <= 0xDFFF); }, false};
}

// ------------------------------------------------------------------ output

AtomicOutput::~AtomicOutput() { Discard(); }

void AtomicOutput::Discard() {
    if (fd_ >= 0 && !toStdout_) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
    fd_ = -1;
}

bool AtomicOutput::Open(const std::string& path, std::string& error, const std::optional<FileIdentity>& input) {
    path_ = path;
    input_ = input;
    if (path == "-") {
        const OutputVerdict verdict = JudgeOutput(input, FileIdentity::OfDescriptor(STDOUT_FILENO), true);
        if (verdict != OutputVerdict::Writable) {
            error = OutputRefusal(verdict, path);
            return false;
        }
        toStdout_ = true;
        fd_ = STDOUT_FILENO;
        return true;
    }
    namespace fs = std::filesystem;
    // Through a symbolic link the file it points to is replaced, not the link.
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    struct stat st {};
    const bool existed = ::stat(target.c_str(), &st) == 0;
    const OutputVerdict verdict = JudgeOutput(input, existed ? IdentityOfStat(st) : std::nullopt, false);
    if (verdict != OutputVerdict::Writable) {
        error = OutputRefusal(verdict, path);
        return false;
    }
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    temp_ = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    target_ = target.string();
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error = "impossibile scrivere " + path + " (" + SystemErrorReason(errno) + ")";
        return false;
    }
    // The new file gets the old one's permissions, or the usual ones.
    mode_t mode;
    if (existed) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
    return true;
}

bool AtomicOutput::Write(std::string_view bytes, std::string& error) {
    int err = 0;
    if (fd_ >= 0 && WriteAll(fd_, bytes, err)) return true;
    error = (toStdout_ ? std::string("impossibile scrivere sullo standard output")
                       : "impossibile scrivere " + path_) +
            " (" + SystemErrorReason(err ? err : EBADF) + ")";
    Discard();
    return false;
}

bool AtomicOutput::Commit(std::string& error) {
    if (fd_ < 0) {
        error = "impossibile scrivere " + path_ + " (" + SystemErrorReason(EBADF) + ")";
        return false;
    }
    if (toStdout_) {
        fd_ = -1;
        return true;
    }
    int err = 0;
    if (::fsync(fd_) != 0) err = errno;
    if (::close(fd_) != 0 && !err) err = errno;
    fd_ = -1;
    // Asked again: what stands at the name now is what the file replaces.
    int missing = 0;
    const OutputVerdict verdict = err ? OutputVerdict::Writable
                                      : JudgeOutput(input_, FileIdentity::OfPath(target_, missing), false);
    if (!err && verdict == OutputVerdict::Writable && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err || verdict != OutputVerdict::Writable) {
        ::unlink(temp_.c_str());
        error = err ? "impossibile scrivere " + path_ + " (" + SystemErrorReason(err) + ")" : OutputRefusal(verdict, path_);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ conversions

ConvertResult ConvertToSixDot(const CharacterTables& tables, LineReader& in, AtomicOutput& out, SixDotOutputForm form) {
    ConvertResult result;
    std::string bytes;
    bool writeFailed = false;
    RoundTripCheck check(tables);
    const bool ok = EachSixDotPiece(tables, in, [&](std::u16string_view text, PieceEnd end, std::u16string_view source) {
        check.Add(source, text, end == PieceEnd::Line);
        if (writeFailed) return;
        if (form == SixDotOutputForm::Utf8) {
            bytes += EncodeUtf8(text);
        } else {
            const Windows1252Loss loss = AppendWindows1252(text, bytes);
            if (loss.count && !result.loss.count) result.loss.first = loss.first;
            result.loss.count += loss.count;
        }
        bytes += JoinAfter(end);
        if (bytes.size() >= kFlushBytes) {
            writeFailed = !out.Write(bytes, result.error);
            bytes.clear();
        }
    });
    result.unkept = check.Result();
    if (!ok) {
        result.ok = false;
        result.error = in.Error();
    } else if (writeFailed || !out.Write(bytes, result.error) || !out.Commit(result.error)) {
        result.ok = false;
    }
    return result;
}

std::optional<Rows> ReadSixDotRows(const CharacterTables& tables, LineReader& in, std::string& error) {
    Rows rows;
    bool lineEnded = true;
    const bool ok = EachSixDotPiece(tables, in, [&](std::u16string_view text, PieceEnd end, std::u16string_view) {
        if (lineEnded) rows.emplace_back();
        rows.back() += text;
        if (end == PieceEnd::Space) rows.back() += u' ';
        lineEnded = end == PieceEnd::Line;
    });
    if (!ok) {
        error = in.Error();
        return std::nullopt;
    }
    return rows;
}

ConvertResult ConvertToUnicode(const CharacterTables& tables, LineReader& in, AtomicOutput& out, UnicodeMode mode,
                               UnicodeOutputForm form) {
    ConvertResult result;
    std::string bytes;
    if (form == UnicodeOutputForm::Utf16Document) bytes = "\xFF\xFE";
    const bool copy = mode == UnicodeMode::ItalianCopy;
    const LineCut cut = copy ? LineCut::Anywhere() : LineCut::InSixDotRows(tables);
    UnicodeState state;
    std::u16string_view piece;
    PieceEnd end;
    std::u16string converted;
    while (in.NextPiece(piece, end, cut)) {
        std::u16string_view text = piece;
        if (!copy) {
            converted = UnicodeRow(tables, piece, state);
            text = converted;
        }
        const std::string_view join = JoinAfter(end);
        if (form == UnicodeOutputForm::Utf8) {
            bytes += EncodeUtf8(text);
            bytes += join;
        } else {
            AppendUtf16Le(text, bytes);
            for (const char c : join) bytes.append({c, '\0'});
        }
        if (bytes.size() >= kFlushBytes) {
            if (!out.Write(bytes, result.error)) {
                result.ok = false;
                return result;
            }
            bytes.clear();
        }
    }
    if (in.Failed()) {
        result.ok = false;
        result.error = in.Error();
    } else if (!out.Write(bytes, result.error) || !out.Commit(result.error)) {
        result.ok = false;
    }
    return result;
}
