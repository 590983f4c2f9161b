#include "../TTSLatGre.h"

#define TTS_EXPORT extern "C" __attribute__((visibility("default")))

TTS_EXPORT int32_t GetVer() { return 100; }
TTS_EXPORT int32_t VoxConfig(int32_t, int32_t, const char*, int32_t) { return 0; }
TTS_EXPORT int32_t Unicode2Vox(int32_t, uint32_t, int32_t, const char16_t*, int32_t, int32_t*, char16_t*, int32_t) { return 0; }
