#include "input/SixDotTyping.h"

#include "editor/AppState.h"
#include "editor/Panes.h"
#include "input/KeyEcho.h"
#include "input/PaneText.h"
#include "input/Typist.h"

bool SixDotKeys::keyPress(QChar key)
{
    if (key.isNull())
        return false;  // a chord handed over after leaving chord mode: nothing typed
    const char16_t c = key.unicode();
    KeyEcho &echo = f.echo();
    if (f.state().language == 0 || LatinPassageAt(f.sixDotPane->document(), CaretOf(f.sixDotPane))) {
        f.speak(echo.punctuationOrSelf(key));
        return false;
    }
    if (c == u' ') {
        f.speak(QStringLiteral("spazio"));
        return false;
    }
    if (c == kEnter) {
        f.speak(QStringLiteral("a capo"));
        return false;
    }
    f.speak(echo.sixDotCodeEcho(key));
    return false;
}

bool SixDotChords::keyPress(QChar key)
{
    TypingState &ts = f.typingState;
    if (key.isNull() && ts.keyTrace.contains(u'T') && !ts.chordChar.isEmpty()) {
        f.insertIntoSixDotPane(ts.chordChar);
        ts.keyTrace.clear();
    }
    return true;
}
