#pragma once
// The three entry points of the Greek and Latin phonetic conversion library
// (libTTSLatGre.so), shared by the library and the program that loads it.
// Booleans are returned as 32-bit values; callers test the lowest byte.

#include <cstdint>

extern "C" {
// Library version.
typedef int32_t (*GetVerFunc)();
// Prepares a reading. unused1/unused2 are 0; soundFolder is the 8-bit,
// NUL-terminated path of the sound folder, at most pathCapacity bytes
// before the NUL. True when ready to convert.
typedef int32_t (*VoxConfigFunc)(int32_t unused1, int32_t unused2, const char* soundFolder,
                                 int32_t pathCapacity);
// Takes one character (UTF-16 unit) with its colour (0x00BBGGRR, or
// 0xFF000008 for the automatic colour), style flags (bit 0 bold, 1 italic,
// 2 underline, 3 strike-out) and font name (NUL-terminated UTF-16, at most
// fontCapacity units). True when soundBuffer now holds a complete WAV image
// (its size in bytes in *soundLength); the image never goes past
// bufferCapacity 16-bit units.
typedef int32_t (*Unicode2VoxFunc)(int32_t character, uint32_t colour, int32_t style,
                                   const char16_t* fontName, int32_t fontCapacity,
                                   int32_t* soundLength, char16_t* soundBuffer,
                                   int32_t bufferCapacity);
}

inline constexpr const char* ttsLatGreFileName = "libTTSLatGre.so";
inline constexpr uint32_t automaticColour = 0xFF000008u;
