#pragma once
// A paragraph too long for the panes, found in a document file before the
// file is read whole: its bytes are looked at piece by piece and decoded as
// DecodeDocumentBytes (DocumentFiles.h) decodes them, every paragraph is
// measured as that reader hands it over (in UTF-16 code units, after NFC,
// which can shorten a text as well as lengthen it), and the looking stops as
// soon as the answer is certain. Memory does not grow with the file.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace punctilla::docs {

// Takes the bytes of a document file in pieces of any size, in order.
class ParagraphScan {
public:
    explicit ParagraphScan(std::size_t limit);
    ~ParagraphScan();
    ParagraphScan(const ParagraphScan&) = delete;
    ParagraphScan& operator=(const ParagraphScan&) = delete;

    // The next bytes; false once the answer is known and no more are needed.
    bool Add(std::string_view bytes);
    // Once no more bytes come (or Add said none are needed): the number, from
    // 1, of the first paragraph of DecodeDocumentBytes's text that is longer
    // than `limit`; 0 when none is. A rich-text file gives 0: its paragraphs
    // are known only once it is read whole.
    std::size_t Finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// ParagraphScan over the bytes of a whole file.
std::size_t FirstParagraphLongerThan(std::string_view bytes, std::size_t limit);

// ParagraphScan over the file at `path`, read block by block until the answer
// is known. 0 too when the file is not a regular file, is larger than
// MaxDocumentBytes or cannot be read: ReadDocumentFile then says why.
std::size_t FirstParagraphLongerThanInFile(const std::string& path, std::size_t limit);

}  // namespace punctilla::docs
