#include <QApplication>
#include <QMessageBox>

#include "tables/CodePage.h"
#include "SpeechWindow.h"

namespace {

std::u16string_view view(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())};
}

const QString captionAsynchronous = QStringLiteral("Sincronizza voce");
const QString captionSynchronous = QStringLiteral("Togli sincronizzazione");

}  // namespace

MessageFunction defaultMessageFunction() {
    return [](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
        box.exec();
    };
}

SpeechWindow::SpeechWindow(const int& speechRate, IEciEngine& engine, QWidget* parent, MessageFunction message,
               std::function<QString()> rateText)
    : QWidget(parent),
      speechRate_(speechRate),
      engine_(engine),
      message_(message ? std::move(message) : defaultMessageFunction()),
      rateText_(std::move(rateText)) {
    setObjectName(QStringLiteral("speechWindow"));
    hide();
    eciHandle_ = engine_.eciNew();
    if (!eciHandle_) message_(QStringLiteral("Errore nel caricamento sintesi vocale"));
}

void SpeechWindow::speak(const QString& text) {
    std::optional<PreparedSpeech> speech = prepareSpeech(EncodeWindows1252(view(text)));
    if (!speech) return;
    // Without an engine there is nobody to talk to: the failure was reported
    // once, when the engine could not be created.
    if (!eciHandle_) return;

    if (engine_.eciSpeaking(eciHandle_)) engine_.eciStop(eciHandle_);

    const QString rateText = rateText_ ? rateText_() : QString::number(speechRate_);
    std::optional<int> rate = parseSpeechRate(view(rateText));
    if (!rate) {
        message_(QStringLiteral("Errato parametro velocità  sintesi vocale"));
        return;
    }

    engine_.eciSetParam(eciHandle_, eciLanguageDialect, eciStandardItalian);
    engine_.eciSetVoiceParam(eciHandle_, eciActiveVoice, eciSpeed, *rate);
    engine_.eciAddText(eciHandle_, speech->text.c_str());
    engine_.eciSynthesize(eciHandle_);
    if (speech->announcement || speechSynchronous_) engine_.eciSynchronize(eciHandle_);
}

void SpeechWindow::synchronizeSpeech() {
    speechSynchronous_ = !speechSynchronous_;
    if (synchronizeAction_) synchronizeAction_->setText(speechSynchronous_ ? captionSynchronous : captionAsynchronous);
    emit synchronousChanged(speechSynchronous_);
}

void SpeechWindow::setSynchronizeAction(QAction* synchronizeAction) {
    synchronizeAction_ = synchronizeAction;
    if (synchronizeAction_) synchronizeAction_->setText(speechSynchronous_ ? captionSynchronous : captionAsynchronous);
}

// Recording engine

void RecordingEciEngine::record(const char* name, ECIHand h, int a, int b, int c, std::string text) {
    calls_.push_back(Call{name, h, a, b, c, std::move(text)});
}

ECIHand RecordingEciEngine::eciNew() {
    record("eciNew");
    if (failNew) return nullptr;
    // Any distinct non-null value will do; it is never dereferenced.
    return reinterpret_cast<ECIHand>(static_cast<uintptr_t>(0x1000 + 0x10 * ++instances_));
}

bool RecordingEciEngine::eciSpeaking(ECIHand h) {
    record("eciSpeaking", h);
    return speakingReply;
}

bool RecordingEciEngine::eciStop(ECIHand h) {
    record("eciStop", h);
    return true;
}

int RecordingEciEngine::eciSetParam(ECIHand h, int param, int value) {
    record("eciSetParam", h, param, value);
    return 0;
}

int RecordingEciEngine::eciSetVoiceParam(ECIHand h, int voice, int param, int value) {
    record("eciSetVoiceParam", h, voice, param, value);
    return 0;
}

bool RecordingEciEngine::eciAddText(ECIHand h, const char* text) {
    record("eciAddText", h, 0, 0, 0, text ? text : "");
    return true;
}

bool RecordingEciEngine::eciSynthesize(ECIHand h) {
    record("eciSynthesize", h);
    return true;
}

bool RecordingEciEngine::eciSynchronize(ECIHand h) {
    record("eciSynchronize", h);
    return true;
}

QStringList RecordingEciEngine::callNames() const {
    QStringList names;
    for (const Call& c : calls_) names << QString::fromStdString(c.name);
    return names;
}

QStringList RecordingEciEngine::spokenTexts() const {
    QStringList texts;
    for (const Call& c : calls_)
        if (c.name == "eciAddText") texts << QString::fromStdU16String(DecodeWindows1252(c.text));
    return texts;
}

QStringList RecordingEciEngine::trace() const {
    QStringList lines;
    for (const Call& c : calls_) {
        QString line = QString::fromStdString(c.name);
        if (c.name == "eciSetParam")
            line += QStringLiteral("(%1,%2)").arg(c.a).arg(c.b);
        else if (c.name == "eciSetVoiceParam")
            line += QStringLiteral("(%1,%2,%3)").arg(c.a).arg(c.b).arg(c.c);
        else if (c.name == "eciAddText")
            line += QLatin1Char('(') + QString::fromStdU16String(DecodeWindows1252(c.text)) + QLatin1Char(')');
        lines << line;
    }
    return lines;
}
