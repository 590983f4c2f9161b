#pragma once
// Text encodings used by the program's files.
//
// Windows-1252 (the system ANSI code page), UTF-8, and
// UTF-16 LE. Plain C++ (no Qt).

#include <cstddef>
#include <string>
#include <string_view>

// Windows-1252 bytes -> UTF-16. The five bytes that Windows-1252 leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) become the C1 control of the same value,
// as Windows itself does; nothing is lost.
std::u16string DecodeWindows1252(std::string_view bytes);
// DecodeWindows1252 appended to `out`.
void AppendFromWindows1252(std::string_view bytes, std::u16string& out);

// UTF-16 -> Windows-1252 bytes. A character that Windows-1252 cannot hold
// becomes "?" (one "?" per character, a surrogate pair included); the five C1
// controls above go back to their bytes.
std::string EncodeWindows1252(std::u16string_view text);

// True when every character of `text` survives EncodeWindows1252 unchanged.
bool IsWindows1252Representable(std::u16string_view text);

// What EncodeWindows1252 turns into "?": how many characters (a surrogate
// pair is one) and the first of them (0 when none).
struct Windows1252Loss {
    std::size_t count = 0;
    char32_t first = 0;
};
Windows1252Loss FindWindows1252Loss(std::u16string_view text);
// EncodeWindows1252 appended to `out`, telling what became "?".
Windows1252Loss AppendWindows1252(std::u16string_view text, std::string& out);
// The Italian warning for a file in Windows-1252 that cannot hold `loss`
// (how many characters, and the first one with its code); empty when nothing
// is lost. Every writer of 8-bit files says it in these words.
std::u16string Windows1252LossMessage(const Windows1252Loss& loss);
// A character as the messages name it: "φ" (U+03C6); a control character or
// a lone surrogate by its code alone.
std::u16string CharacterInMessage(char32_t c);

// UTF-8 -> UTF-16. Malformed sequences become U+FFFD. A leading byte-order
// mark is NOT removed (see StripUtf8Bom).
std::u16string DecodeUtf8(std::string_view bytes);
// DecodeUtf8 appended to `out`.
void AppendUtf8(std::string_view bytes, std::u16string& out);
// The length of the longest prefix of `bytes` that decodes as it would as
// part of a longer text: all but a sequence cut short at the end. A text
// read in pieces decodes the same when each piece keeps its cut-short tail
// for the next one.
std::size_t CompleteUtf8Prefix(std::string_view bytes);
std::string EncodeUtf8(std::u16string_view text);  // lone surrogates -> U+FFFD

// UTF-16 LE bytes (without or with "FF FE", which is dropped) -> UTF-16; an odd
// final byte is ignored.
std::u16string DecodeUtf16Le(std::string_view bytes);
std::string EncodeUtf16Le(std::u16string_view text, bool withBom);

// Removes "EF BB BF" from the start of `bytes` when present; returns whether it did.
bool StripUtf8Bom(std::string_view& bytes);

// What a run of bytes is as UTF-8.
struct Utf8Check {
    bool wellFormed = true;  // every sequence well-formed: DecodeUtf8 puts no U+FFFD of its own
    bool multiByte = false;  // it holds a sequence of two to four bytes
    std::size_t firstMalformed = 0;  // where the first malformed sequence starts, when one does
};
// The whole of `bytes`: a sequence cut short at the end is malformed.
Utf8Check CheckUtf8(std::string_view bytes);

// The same for a text handed over in pieces (a file read block by block).
class Utf8Checker {
public:
    void Add(std::string_view bytes);  // the next bytes of the text
    Utf8Check Finish();                // once no more come
    bool WellFormedSoFar() const { return seen_.wellFormed; }

private:
    Utf8Check seen_;
    std::string tail_;  // a sequence cut short at the end of the last piece
};

// How a text without a byte-order mark is read: as UTF-8 when all of it is
// well-formed UTF-8 holding at least one multi-byte sequence (the common way
// Greek text is stored today), otherwise as Windows-1252 (the 6-dot documents,
// texts of older programs). A text of ASCII alone reads the same either way.
inline bool ReadsAsUtf8(const Utf8Check& check) { return check.wellFormed && check.multiByte; }
// The text of `bytes` (without byte-order mark) read by that rule.
std::u16string DecodeUnmarkedText(std::string_view bytes);
