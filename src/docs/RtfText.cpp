#include "RtfText.h"

#include <array>
#include <cctype>
#include <vector>

namespace punctilla::docs {
namespace {

// Groups whose content is never shown as text.
constexpr std::array<std::string_view, 38> kHiddenDestinations = {
    "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "objdata",
    "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
    "footerf", "footnote", "annotation", "atnauthor", "atnid", "themedata",
    "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "listtable",
    "listoverridetable", "rsidtbl", "generator", "filetbl", "revtbl", "pgdsctbl",
    "fldinst", "bkmkstart", "bkmkend", "xe", "tc", "pntext", "listtext"};

// Control words that stand for a character (or a line break).
struct SymbolWord {
    std::string_view word;
    std::u16string_view text;
};
constexpr SymbolWord kSymbolWords[] = {
    {"par", u"\r\n"},     {"line", u"\r\n"},       {"sect", u"\r\n"},       {"row", u"\r\n"},
    {"page", u"\r\n"},    {"tab", u"\t"},           {"cell", u"\t"},          {"emdash", u"\u2014"},
    {"endash", u"\u2013"}, {"emspace", u"\u2003"},   {"enspace", u"\u2002"},   {"qmspace", u"\u2005"},
    {"bullet", u"\u2022"}, {"lquote", u"\u2018"},    {"rquote", u"\u2019"},    {"ldblquote", u"\u201C"},
    {"rdblquote", u"\u201D"},
};

struct GroupState {
    bool hidden = false;
    int unicodeSkip = 1;   // \ucN: characters that stand in for each \uN
};

class RtfReader {
public:
    RtfReader(std::string_view bytes, const std::function<std::u16string(std::string_view)>& decode)
        : in_(bytes), decode_(decode) {}

    std::u16string Run()
    {
        // The base group is never popped, because '}' pops only while more than one group remains;
        // extra closing braces are ignored.
        groups_.push_back(GroupState{});
        while (pos_ < in_.size()) {
            char c = in_[pos_++];
            switch (c) {
            case '{':
                groups_.push_back(groups_.back());
                pendingSkip_ = 0;
                break;
            case '}':
                if (groups_.size() > 1) groups_.pop_back();
                pendingSkip_ = 0;
                break;
            case '\\':
                ControlSequence();
                break;
            // Bare line breaks in the RTF source are formatting only; paragraphs come from \par
            // and its kin.
            case '\r':
            case '\n':
                break;
            default:
                Byte(static_cast<unsigned char>(c));
                break;
            }
        }
        // The last ANSI run is decoded before returning.
        Flush();
        return out_;
    }

private:
    bool Hidden() const { return groups_.back().hidden; }

    // One character counts against the characters that follow a \uN.
    bool Skipped()
    {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return true;
        }
        return false;
    }

    void Byte(unsigned char b)
    {
        // Skipped() runs first, so a fallback byte uses up the pending count even inside a hidden
        // group.
        if (Skipped() || Hidden()) return;
        ansi_.push_back(char(b));
    }

    void Flush()
    {
        // Bytes are decoded as a whole run rather than one by one, so a double-byte pair written
        // as two \'hh escapes reaches decode_ together.
        if (!ansi_.empty()) {
            out_ += decode_(ansi_);
            ansi_.clear();
        }
    }

    void Put(std::u16string_view text)
    {
        if (Hidden()) return;
        // Flushing first keeps the order, because ANSI bytes already read come before this text.
        Flush();
        out_ += text;
    }

    void ControlSequence()
    {
        // A backslash at the very end of the input is dropped.
        if (pos_ >= in_.size()) return;
        char c = in_[pos_];
        // A non-letter after the backslash is a control symbol of exactly one character.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        std::size_t start = pos_;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
        std::string_view word = in_.substr(start, pos_ - start);
        bool hasParam = false;
        bool negative = false;
        long param = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            hasParam = true;
            // Digits past the cap are still consumed but no longer added, so the value stays below
            // 1000000000 and cannot overflow.
            if (param < 100000000) param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        if (negative) param = -param;
        // A single space after a control word is its delimiter and not text; any further spaces
        // are text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        ControlWord(word, hasParam, param);
    }

    void ControlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Escaped backslash and braces become literal bytes and go through the ANSI path.
            Byte(static_cast<unsigned char>(c));
            break;
        case '\'': {
            int value = 0;
            int digits = 0;
            // Reads at most two hex digits: \'e9 gives byte 0xE9, which is decoded later with the
            // rest of its run.
            while (digits < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
                char h = in_[pos_++];
                value = value * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                                                                                  : std::tolower(h) - 'a' + 10);
                ++digits;
            }
            Byte(static_cast<unsigned char>(value));
            break;
        }
        case '*':
            // \* marks the current group as an optional destination, hidden whatever word follows.
            groups_.back().hidden = true;
            break;
        case '~':
            // Each of these symbols counts as one fallback character while a skip is pending.
            if (!Skipped()) Put(u"\u00A0");
            break;
        case '_':
            if (!Skipped()) Put(u"\u2011");
            break;
        case '\r':
        case '\n':
            if (!Skipped()) Put(u"\r\n");
            break;
        default:  // \- optional hyphen, \| \: formula marks
            // Uses up one pending skip but puts nothing out.
            Skipped();
            break;
        }
    }

    void ControlWord(std::string_view word, bool hasParam, long param)
    {
        // A hidden destination hides the rest of the current group and every group nested in it.
        for (std::string_view d : kHiddenDestinations) {
            if (word == d) {
                groups_.back().hidden = true;
                return;
            }
        }
        if (word == "bin") {
            // \binN jumps over N raw bytes unread, clamped to the end of the input; a missing or
            // non-positive N jumps over none.
            std::size_t n = hasParam && param > 0 ? std::size_t(param) : 0;
            pos_ = std::min(in_.size(), pos_ + n);
            return;
        }
        if (word == "uc") {
            // A negative or missing parameter resets the count to 1.
            groups_.back().unicodeSkip = hasParam && param >= 0 ? int(param) : 1;
            return;
        }
        if (word == "u") {
            if (Skipped()) return;
            if (hasParam) {
                long v = param < 0 ? param + 65536 : param;
                char16_t ch = char16_t(v & 0xFFFF);
                Put(std::u16string_view(&ch, 1));
            }
            pendingSkip_ = groups_.back().unicodeSkip;
            return;
        }
        std::u16string_view text;
        for (const SymbolWord& w : kSymbolWords) {
            if (word == w.word) {
                text = w.text;
                break;
            }
        }
        // Any other control word, formatting words included, uses up one pending fallback
        // character.
        if (Skipped()) return;
        if (!text.empty()) Put(text);
    }

    std::string_view in_;
    // Held by reference, so the callback must outlive the reader; RtfPlainText uses the reader
    // only within its own call.
    const std::function<std::u16string(std::string_view)>& decode_;
    std::size_t pos_ = 0;
    std::vector<GroupState> groups_;
    int pendingSkip_ = 0;
    std::string ansi_;
    std::u16string out_;
};

}  // namespace

bool IsRtf(std::string_view bytes)
{
    // Only the first five bytes are compared; a shorter input never matches.
    return bytes.substr(0, 5) == "{\\rtf";
}

std::u16string RtfPlainText(std::string_view bytes,
                            const std::function<std::u16string(std::string_view)>& decodeAnsi)
{
    return RtfReader(bytes, decodeAnsi).Run();
}

}  // namespace punctilla::docs
