#pragma once
// The batch converter's work, apart from its command line: reading and
// writing the two kinds of document and converting their lines.

#include "convert/Convert.h"

#include <string>

// A Unicode document's bytes (UTF-16 with byte-order mark, either order, or
// UTF-8 with or without its mark) -> text.
std::u16string DecodeUnicodeDocument(std::string_view bytes);

// 6-dot document (Windows-1252, CR LF after every line).
std::string EncodeSixDotDocument(const Rows& rows);

enum class UnicodeOutputForm { Utf16Document, Utf8 };
// Unicode document: FF FE then UTF-16 LE, CR LF after every line; or UTF-8
// (no mark), CR LF after every line.
std::string EncodeUnicodeDocument(const Rows& rows, UnicodeOutputForm form);

// Reads a whole file ("-" = standard input). Returns false and an Italian
// reason on failure.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// Writes a whole file ("-" = standard output) through a temporary file in the
// same folder renamed over the target, so that a failure never leaves a
// partial file in place of an existing one. Returns false and an Italian
// reason on failure.
bool WriteWholeFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
