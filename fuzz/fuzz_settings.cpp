// The settings reader over any file content: whatever it reads, written by the
// settings writer and read again, comes back the same.

#include "FuzzSupport.h"

#include "app/SettingsFile.h"

namespace {

bool Same(const Settings& a, const Settings& b)
{
    return a.dataDirectory == b.dataDirectory && a.timerInterval == b.timerInterval &&
           a.speechRate == b.speechRate && a.unicodeFontName == b.unicodeFontName &&
           a.unicodeFontSize == b.unicodeFontSize && a.sixDotFontName == b.sixDotFontName &&
           a.sixDotFontSize == b.sixDotFontSize && a.viewMode == b.viewMode && a.activeWindow == b.activeWindow &&
           a.top == b.top && a.left == b.left && a.width == b.width && a.height == b.height &&
           a.placeRead == b.placeRead && a.charsPerLine == b.charsPerLine && a.linesPerPage == b.linesPerPage;
}

bool InRange(const Settings& s)
{
    return TimerIntervalRange.holds(s.timerInterval) && SpeechRateRange.holds(s.speechRate) &&
           (s.activeWindow == 1 || s.activeWindow == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Settings read;
    ReadSettingsText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), read);
    FUZZ_CHECK(InRange(read));
    Settings again;
    ReadSettingsText(SettingsFileBytes(read), again);
    FUZZ_CHECK(Same(read, again));
    FUZZ_CHECK(again.languageRead);
    return 0;
}
