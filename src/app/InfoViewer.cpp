/*
 * Decodes an information file by its byte-order mark and shows it, without its first line, in a
 * read-only, non-wrapping text box inside a dialog with no parent. Every show re-reads the file,
 * opened through OpenForReading, from the folder held in the hidden folderEdit, and then copies
 * the main window's title. Closing through done() runs onClosed once the base class has finished.
 */
#include "app/InfoViewer.h"

#include "app/ReadableFile.h"

#include "tables/CodePage.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString DecodeInformationFile(const QByteArray &bytes)
{
    const std::string_view raw(bytes.constData(), size_t(bytes.size()));
    // Little-endian mark: the whole buffer, mark bytes included, is handed to DecodeUtf16Le.
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromStdU16String(DecodeUtf16Le(raw));
    // Big-endian: the two mark bytes are dropped and each byte pair is swapped, so 00 41 turns
    // into 41 00, the little-endian 'A'. An odd last byte is left unswapped.
    if (bytes.startsWith("\xFE\xFF")) {
        QByteArray swapped = bytes.mid(2);
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return QString::fromStdU16String(DecodeUtf16Le(std::string_view(swapped.constData(), size_t(swapped.size()))));
    }
    std::string_view view = raw;
    if (StripUtf8Bom(view))
        return QString::fromStdU16String(DecodeUtf8(view));
    return QString::fromStdU16String(DecodeWindows1252(raw));
}

// Having no Qt parent, the viewer is a separate top-level window. mainWindow_ only supplies the
// title and may be null.
InfoViewer::InfoViewer(QWidget *mainWindow) : QDialog(nullptr), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("infoWindow"));
    setAccessibleName(QStringLiteral("Informazioni sul programma"));
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    resize(656, 355);
    infoText = new QPlainTextEdit(this);
    infoText->setObjectName(QStringLiteral("infoText"));
    infoText->setReadOnly(true);
    infoText->setLineWrapMode(QPlainTextEdit::NoWrap);
    infoText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #ffffe1; }"));
    infoText->setAccessibleName(QStringLiteral("Testo informativo"));
    infoText->setMinimumSize(640, 313);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    folderEdit = new QLineEdit(this);
    folderEdit->setObjectName(QStringLiteral("folderEdit"));
    folderEdit->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(infoText, 1);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);
    connect(okButton, &QPushButton::clicked, this, &InfoViewer::closeViewer);
}

void InfoViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    loadInformation();
}

void InfoViewer::loadInformation()
{
    QFile file;
    // The folder text gets no separator added, so it must end with one: '/opt/p/' gives
    // '/opt/p/ifv.ver'. When the file cannot be opened, infoText keeps its earlier contents.
    if (OpenForReading(file, folderEdit->text() + QStringLiteral("ifv.ver"))) {
        QString text = DecodeInformationFile(file.readAll());
        // CRLF is replaced before any lone CR, so a Windows line end becomes a single newline.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        // The first line carries the revision marks: shown as an empty line.
        const qsizetype nl = text.indexOf(u'\n');
        // The first newline is kept, so 'r1\nText' becomes '\nText'. Text without a newline
        // becomes empty.
        text = nl < 0 ? QString() : text.mid(nl);
        infoText->setPlainText(text);
    }
    if (mainWindow_)
        setWindowTitle(mainWindow_->windowTitle());
}

void InfoViewer::closeViewer() { accept(); }

void InfoViewer::done(int result)
{
    // accept(), reject() and Escape all pass through here, so onClosed runs after the dialog has
    // been hidden.
    QDialog::done(result);
    notifyClosed();
}

void InfoViewer::notifyClosed()
{
    if (onClosed)
        onClosed();
}
