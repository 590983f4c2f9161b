#include "ParagraphScan.h"

#include "DocumentFiles.h"
#include "convert/Nfc.h"
#include "tables/CodePage.h"
#include "tables/RegularFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace punctilla::docs {
namespace {

bool IsParagraphEnd(char16_t c) { return c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029'; }

std::size_t NfcLength(std::u16string_view text)
{
    for (char16_t c : text)
        if (!IsNfcStable(c)) return NormalizeNfc(text).size();
    return text.size();
}

// The paragraphs of a UTF-16 text handed over in pieces, each measured as
// its NFC form, until the first that is longer than the limit. A paragraph
// ends at CR LF, CR, LF, U+2028 or U+2029, as the reader's line breaks do.
class ParagraphMeter {
public:
    explicit ParagraphMeter(std::size_t limit) : limit_(limit) {}

    void Add(std::u16string_view text)
    {
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size() && !found_; ++i) {
            const char16_t c = text[i];
            if (!IsParagraphEnd(c)) continue;
            if (c == u'\n' && afterCr_ && i == start) {  // the LF of a CR LF
                afterCr_ = false;
                start = i + 1;
                continue;
            }
            Take(text.substr(start, i - start));
            EndParagraph();
            afterCr_ = c == u'\r';
            start = i + 1;
        }
        if (!found_ && start < text.size()) {
            Take(text.substr(start));
            afterCr_ = false;
        }
    }
    void Finish()
    {
        if (!found_) EndParagraph();
    }
    // The number of the first paragraph longer than the limit; 0 while none is.
    std::size_t Found() const { return found_; }

private:
    // How much of a paragraph waits before the part of it that is settled is
    // measured, and the longest run without a place to cut it (only combining
    // marks) that is kept whole.
    static constexpr std::size_t kMeasureAt = 8192;
    static constexpr std::size_t kLongestRun = std::size_t(1) << 17;

    void Take(std::u16string_view part)
    {
        pending_.append(part);
        if (pending_.size() < kMeasureAt) return;
        // Up to the last NFC-stable code: what follows cannot change what
        // comes before it.
        std::size_t cut = pending_.size() - 1;
        while (cut > 0 && !IsNfcStable(pending_[cut])) --cut;
        if (cut > 0)
            Measure(cut);
        else if (pending_.size() >= kLongestRun)
            Measure(pending_.size());
    }
    void Measure(std::size_t length)
    {
        measured_ += NfcLength(std::u16string_view(pending_).substr(0, length));
        pending_.erase(0, length);
        if (measured_ > limit_) found_ = number_;
    }
    void EndParagraph()
    {
        Measure(pending_.size());
        ++number_;
        measured_ = 0;
    }

    std::size_t limit_;
    std::size_t number_ = 1;    // of the paragraph being read
    std::size_t measured_ = 0;  // its length so far, after NFC
    std::size_t found_ = 0;
    bool afterCr_ = false;      // the last code handed over was a CR
    std::u16string pending_;    // the rest of it, starting where NFC may cut
};

}  // namespace

struct ParagraphScan::State {
    explicit State(std::size_t limit) : asRead(limit), asWindows1252(limit) {}

    // The next bytes of a UTF-16 or UTF-8 text: decoded up to the last whole
    // code, the rest kept for the next piece.
    template <class Whole, class Append>
    void Decode(std::string_view bytes, Whole whole, Append append)
    {
        std::string joined;
        if (!carry.empty()) {
            joined = carry + std::string(bytes);
            bytes = joined;
        }
        const std::size_t length = whole(bytes);
        decoded.clear();
        append(bytes.substr(0, length));
        carry.assign(bytes.substr(length));
        asRead.Add(decoded);
    }
    void DecodeUtf16(std::string_view bytes)
    {
        const bool bigEndian = encoding == DocumentEncoding::Utf16Be;
        Decode(bytes, [](std::string_view b) { return b.size() & ~std::size_t(1); },
               [&](std::string_view b) { AppendUtf16Units(b, bigEndian, decoded); });
    }
    void DecodeUtf8(std::string_view bytes, bool atEnd)
    {
        Decode(bytes, [&](std::string_view b) { return atEnd ? b.size() : CompleteUtf8Prefix(b); },
               [&](std::string_view b) { AppendUtf8(b, decoded); });
    }
    void Answer(std::size_t number)
    {
        answered = true;
        answer = number;
    }
    void Feed(std::string_view bytes)
    {
        switch (encoding) {
        case DocumentEncoding::RichText: Answer(0); return;
        case DocumentEncoding::Utf16Le:
        case DocumentEncoding::Utf16Be: DecodeUtf16(bytes); break;
        case DocumentEncoding::Utf8: DecodeUtf8(bytes, false); break;
        case DocumentEncoding::Unmarked: FeedUnmarked(bytes); return;
        }
        if (asRead.Found()) Answer(asRead.Found());
    }
    // A file without byte-order mark is read as UTF-8 or as Windows-1252 as
    // the whole of it decides: both readings are measured until the answer
    // is the same whatever the rest holds.
    void FeedUnmarked(std::string_view bytes)
    {
        utf8.Add(bytes);
        const bool maybeUtf8 = utf8.WellFormedSoFar();
        if (maybeUtf8 && !asRead.Found()) DecodeUtf8(bytes, false);
        if (!asWindows1252.Found()) {
            decoded.clear();
            AppendFromWindows1252(bytes, decoded);
            asWindows1252.Add(decoded);
        }
        if (!maybeUtf8 ? asWindows1252.Found() != 0
                       : asRead.Found() != 0 && asRead.Found() == asWindows1252.Found())
            Answer(asWindows1252.Found());
    }
    void Start(std::string_view first)
    {
        std::size_t mark = 0;
        encoding = DocumentEncodingOf(first, mark);
        started = true;
        Feed(first.substr(mark));
    }
    std::size_t Finish()
    {
        if (!started) Start(head);
        if (answered) return answer;
        switch (encoding) {
        case DocumentEncoding::RichText: return 0;
        case DocumentEncoding::Utf16Le:
        case DocumentEncoding::Utf16Be: break;  // an odd last byte is left out
        case DocumentEncoding::Utf8: DecodeUtf8({}, true); break;
        case DocumentEncoding::Unmarked:
            if (!ReadsAsUtf8(utf8.Finish())) {
                asWindows1252.Finish();
                return asWindows1252.Found();
            }
            break;
        }
        asRead.Finish();
        return asRead.Found();
    }

    std::string head;  // the first bytes, until they are enough to tell the encoding
    bool started = false;
    DocumentEncoding encoding = DocumentEncoding::Unmarked;
    std::string carry;
    std::u16string decoded;
    ParagraphMeter asRead;         // the text as decoded; a file without mark read as UTF-8
    ParagraphMeter asWindows1252;  // a file without mark read as Windows-1252
    Utf8Checker utf8;
    bool answered = false;
    std::size_t answer = 0;
};

ParagraphScan::ParagraphScan(std::size_t limit) : s_(std::make_unique<State>(limit)) {}
ParagraphScan::~ParagraphScan() = default;

bool ParagraphScan::Add(std::string_view bytes)
{
    if (s_->answered) return false;
    if (s_->started) {
        s_->Feed(bytes);
    } else if (s_->head.empty() && bytes.size() >= 5) {  // five bytes tell a rich-text file
        s_->Start(bytes);
    } else {
        s_->head.append(bytes);
        if (s_->head.size() >= 5) s_->Start(std::exchange(s_->head, {}));
    }
    return !s_->answered;
}

std::size_t ParagraphScan::Finish() { return s_->Finish(); }

std::size_t FirstParagraphLongerThan(std::string_view bytes, std::size_t limit)
{
    ParagraphScan scan(limit);
    scan.Add(bytes);
    return scan.Finish();
}

std::size_t FirstParagraphLongerThanInFile(const std::string& path, std::size_t limit)
{
    int error = 0;
    FileKind kind = FileKind::Regular;
    const int fd = OpenRegularFile(path, error, kind);
    if (fd < 0) return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || std::size_t(st.st_size) > MaxDocumentBytes) {
        ::close(fd);
        return 0;
    }
    ParagraphScan scan(limit);
    std::string block(std::size_t(1) << 16, '\0');
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return 0;
        }
        if (got == 0 || !scan.Add(std::string_view(block.data(), std::size_t(got)))) break;
    }
    ::close(fd);
    return scan.Finish();
}

}  // namespace punctilla::docs
