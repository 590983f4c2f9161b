#include "GreekReader.h"

#include <utility>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "tables/CodePage.h"
#include "Wave.h"

namespace {

constexpr int32_t soundBufferUnits = 4194304;  // 16-bit units
constexpr int32_t pathBufferSize = 1024;
constexpr int32_t fontBufferUnits = 256;

bool isTrue(int32_t result) { return (result & 0xFF) != 0; }

uint32_t colourOf(const QTextCharFormat& format) {
    const QBrush brush = format.foreground();
    if (brush.style() == Qt::NoBrush) return automaticColour;
    const QColor c = brush.color();
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

int32_t styleOf(const QTextCharFormat& format) {
    int32_t style = 0;
    if (format.fontWeight() >= QFont::Bold) style |= 1;
    if (format.fontItalic()) style |= 2;
    if (format.fontUnderline()) style |= 4;
    if (format.fontStrikeOut()) style |= 8;
    return style;
}

QString fontNameOf(const QTextCharFormat& format, const QTextDocument* document) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
    return document->defaultFont().family();
}

// The font name as a NUL-terminated UTF-16 buffer of 256 units.
void fillFontBuffer(char16_t (&buffer)[fontBufferUnits], const QString& name) {
    const int n = std::min<int>(name.size(), fontBufferUnits - 1);
    std::memcpy(buffer, name.utf16(), n * sizeof(char16_t));
    buffer[n] = 0;
}

}  // namespace

GreekReader::GreekReader(const QString& programFolder, QAction* readAction, QWidget* parent, MessageFunction message,
               const QString& libraryFileName)
    : QWidget(parent),
      readingQueue(new QTextEdit(this)),
      libraryStatus(new QLabel(this)),
      programFolder_(programFolder),
      message_(message ? std::move(message) : defaultMessageFunction()) {
    setObjectName(QStringLiteral("greekVoiceWindow"));
    readingQueue->setObjectName(QStringLiteral("readingQueue"));
    libraryStatus->setObjectName(QStringLiteral("libraryStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(readingQueue);
    layout->addWidget(libraryStatus);
    hide();

    readingQueue->clear();
    libraryStatus->setText(QStringLiteral("no ok"));

    // The library is looked for in the program's own folder only: loading
    // from the current folder would run whatever file stands there.
    QString folder = programFolder_;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString path = folder + libraryFileName;
    if (QFileInfo(path).isAbsolute() && QFileInfo::exists(path)) {
        library_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (library_) {
            GetVer = reinterpret_cast<GetVerFunc>(dlsym(library_, "GetVer"));
            VoxConfig = reinterpret_cast<VoxConfigFunc>(dlsym(library_, "VoxConfig"));
            Unicode2Vox = reinterpret_cast<Unicode2VoxFunc>(dlsym(library_, "Unicode2Vox"));
            if (GetVer && VoxConfig && Unicode2Vox) {
                GetVer();
                libraryStatus->setText(QStringLiteral("ok"));
            } else {
                GetVer = nullptr;
                VoxConfig = nullptr;
                Unicode2Vox = nullptr;
            }
        }
    }
    if (!isReady() && readAction) readAction->setEnabled(false);

    connect(readingQueue, &QTextEdit::textChanged, this, &GreekReader::readPassage);
    stopperId_ = SoundStop::add([this] { stopReading(); });
    // Closing the program's last window silences it, even mid-reading.
    connect(qGuiApp, &QGuiApplication::lastWindowClosed, this, [] { stopAllSound(); });
}

// The library stays loaded until the program ends: sounds may still refer
// to it and unloading buys nothing.
GreekReader::~GreekReader() {
    SoundStop::remove(stopperId_);
    player_.reset();
    SoundStatus::forget(this);
}

void GreekReader::stopReading() {
    if (!isReading()) return;
    stopRequested_ = true;
    if (player_) player_->stop();
}

void GreekReader::interruptReading() {
    if (!isReading()) return;
    keepSelection_ = true;
    stopReading();
}

void GreekReader::readGreek(QTextEdit* unicodePane) {
    if (libraryStatus->text().contains(QLatin1String("no"))) return;
    if (!readingQueue->document()->isEmpty()) {
        if (player_) player_->stop();  // the sound playing now is cut at once
        readingQueue->setPlainText(QStringLiteral(" "));
        if (unicodePane) {
            QTextCursor c = unicodePane->textCursor();
            c.clearSelection();
            unicodePane->setTextCursor(c);
        }
        return;
    }
    QTextCursor selection = unicodePane ? unicodePane->textCursor() : QTextCursor();
    if (selection.isNull() || !selection.hasSelection()) {
        message_(QStringLiteral("Nessun testo selezionato"));
        return;
    }
    // Copy the selection with its formatting straight into the field (not
    // through the clipboard); the one change starts the reading.
    const QTextDocumentFragment fragment = selection.selection();
    // Characters without a font of their own keep the pane's font.
    readingQueue->document()->setDefaultFont(unicodePane->document()->defaultFont());
    QTextCursor target(readingQueue->document());
    target.insertFragment(fragment);
    // Back from the reading (or from a stop given during it).
    if (std::exchange(keepSelection_, false)) return;
    QTextCursor c = unicodePane->textCursor();
    c.clearSelection();
    unicodePane->setTextCursor(c);
}

void GreekReader::readPassage() {
    QTextDocument* document = readingQueue->document();
    if (document->isEmpty()) return;
    if (!VoxConfig || !Unicode2Vox) {
        readingQueue->clear();
        return;
    }
    QCoreApplication::processEvents();
    if (soundBuffer_.empty()) soundBuffer_.resize(soundBufferUnits);
    soundLength_ = 0;
    std::fill(soundBuffer_.begin(), soundBuffer_.end(), 0);

    // Length in 16-bit units with every line break counted as CR LF.
    const QString plain = readingQueue->toPlainText();
    const int n = static_cast<int>(plain.size() + plain.count(QLatin1Char('\n')));

    const std::string folder =
        EncodeWindows1252(std::u16string_view(reinterpret_cast<const char16_t*>(programFolder_.utf16()),
                                             static_cast<size_t>(programFolder_.size()))) + "sound/";
    char path[pathBufferSize] = {};
    std::strncpy(path, folder.c_str(), pathBufferSize - 1);

    char16_t fontName[fontBufferUnits] = {};
    uint32_t colour = automaticColour;
    int32_t style = 0;
    fillFontBuffer(fontName, document->defaultFont().family());

    if (isTrue(VoxConfig(0, 0, path, pathBufferSize - 1))) {
        for (int i = 0; i < n; ++i) {
            document = readingQueue->document();
            QTextCursor c(document);
            const int end = document->characterCount() - 1;  // past the last character
            if (i >= end) continue;
            c.setPosition(i);
            c.setPosition(i + 1, QTextCursor::KeepAnchor);
            const QString selected = c.selectedText();
            if (selected.isEmpty()) continue;
            char16_t unit = selected.at(0).unicode();
            if (unit == 0x2029 || unit == 0x2028) unit = 13;  // line break
            QTextCursor at(document);
            at.setPosition(i + 1);
            const QTextCharFormat format = at.charFormat();
            colour = colourOf(format);
            style = styleOf(format);
            fillFontBuffer(fontName, fontNameOf(format, document));
            if (isTrue(Unicode2Vox(unit, colour, style, fontName, fontBufferUnits - 1, &soundLength_,
                                   soundBuffer_.data(), soundBufferUnits - 1)))
                playSoundBuffer();
            QCoreApplication::processEvents();
            if (stopRequested_) break;
        }
        if (!stopRequested_ && isTrue(Unicode2Vox(32, colour, style, fontName, fontBufferUnits - 1, &soundLength_,
                               soundBuffer_.data(), soundBufferUnits - 1)))
            playSoundBuffer();
    }
    readingQueue->clear();
    stopRequested_ = false;
}

// The sound plays on the player's thread; keys and commands are handled
// meanwhile, and one that stops the reading cuts the sound at once.
void GreekReader::playSoundBuffer() {
    if (!output_) output_ = makeSystemAudioOutput("Punctilla voce greca");
    if (!player_) {
        player_ = std::make_unique<SoundPlayer>(output_);
        player_->setOnPlayed([channel = static_cast<const void*>(this)](bool heard) {
            SoundStatus::report(channel, heard);
        });
    }
    const std::optional<WavView> wav =
        parseWavImage(reinterpret_cast<const uint8_t*>(soundBuffer_.data()), soundBuffer_.size() * 2);
    if (!wav) return;
    player_->play(wav->format, wavSamples(*wav));
    while (!stopRequested_ && !player_->waitUntilPlayed(std::chrono::milliseconds(10)))
        QCoreApplication::processEvents();
}
