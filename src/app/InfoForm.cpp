/*
 * Decodes an information file by its byte-order mark and shows it, without its first line, in a
 * read-only, non-wrapping text box inside a dialog that has no parent. Each time the dialog is
 * shown it re-reads the file from the folder held in the hidden Edit1 and copies the main window's
 * title. Any close that goes through done() then runs onClosed.
 */
#include "app/InfoForm.h"

#include "tables/CodePage.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString DecodeInformationFile(const QByteArray &bytes)
{
    const std::string_view raw(bytes.constData(), size_t(bytes.size()));
    // A little-endian mark: the whole buffer, mark included, goes to DecodeUtf16Le.
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromStdU16String(DecodeUtf16Le(raw));
    // Big-endian: the two mark bytes are dropped and each byte pair is swapped, so 00 41 becomes
    // 41 00 and decodes as little-endian 'A'. An odd trailing byte stays where it is.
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

// With no Qt parent the dialog is its own top-level window. mainWindow_ is used only for its title
// and may be null.
TForm5::TForm5(QWidget *mainWindow) : QDialog(nullptr), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("infoWindow"));
    setAccessibleName(QStringLiteral("Informazioni sul programma"));
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    resize(656, 355);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #ffffe1; }"));
    Memo1->setAccessibleName(QStringLiteral("Testo informativo"));
    Memo1->setMinimumSize(640, 313);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
}

void TForm5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TForm5::FormActivate()
{
    // Edit1's text is joined to the file name with no separator, so it must already end with one:
    // '/opt/p/' gives '/opt/p/ifv.ver'. If opening fails, the memo keeps what it showed before.
    QFile file(Edit1->text() + QStringLiteral("ifv.ver"));
    if (file.open(QIODevice::ReadOnly)) {
        QString text = DecodeInformationFile(file.readAll());
        // CRLF is replaced before lone CR, so a Windows pair becomes one newline, not two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        // The first line carries the revision marks: shown as an empty line.
        const qsizetype nl = text.indexOf(u'\n');
        // The cut keeps the first newline, so 'r1\nText' becomes '\nText'. A file with no newline
        // shows as empty.
        text = nl < 0 ? QString() : text.mid(nl);
        Memo1->setPlainText(text);
    }
    if (mainWindow_)
        setWindowTitle(mainWindow_->windowTitle());
}

void TForm5::Button1Click() { accept(); }

void TForm5::done(int result)
{
    // accept(), reject() and Escape all end here, so onClosed runs only after the base class has
    // hidden the dialog.
    QDialog::done(result);
    FormClose();
}

void TForm5::FormClose()
{
    if (onClosed)
        onClosed();
}
