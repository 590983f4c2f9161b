#pragma once
// Folding for a search that ignores accents and breathings: each character of
// the BMP goes to its base letter (λόγος, λογος and ΛΟΓΟΣ fold alike when case
// is folded too). One character always folds to one character, so a match
// found in folded texts lies at the same positions in the original ones.
//
// Plain C++ (no Qt); the decompositions come from ICU.

#include <string>
#include <string_view>

// The base letter of `c`: its canonical decomposition's first character when
// the rest are combining marks (ἄ -> α, Ὦ -> Ω, ῥ -> ρ); with `foldCase`, in
// lower case, final sigma as σ. Anything else is itself.
char16_t FoldForSearch(char16_t c, bool foldCase);

std::u16string FoldForSearch(std::u16string_view text, bool foldCase);
