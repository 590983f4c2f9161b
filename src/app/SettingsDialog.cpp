#include "app/SettingsDialog.h"

#include "editor/AppState.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

UpDownEdit::UpDownEdit(int minimum_, int maximum_, const QString &accessibleName, QWidget *parent)
    : QWidget(parent), minimum(minimum_), maximum(maximum_)
{
    edit = new QLineEdit(this);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setAccessibleName(accessibleName);
    edit->installEventFilter(this);
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setAccessibleName(QStringLiteral("Aumenta"));
    up->setFocusPolicy(Qt::NoFocus);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setAccessibleName(QStringLiteral("Diminuisci"));
    down->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    layout->addLayout(arrows);
    connect(up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    setFocusProxy(edit);
}

void UpDownEdit::stepBy(int steps)
{
    bool ok = false;
    int value = edit->text().toInt(&ok);
    if (!ok)
        value = minimum;
    else
        value += steps;
    value = std::clamp(value, minimum, maximum);
    edit->setText(QString::number(value));
}

namespace {

// Digits only; a number outside [minimum, maximum] may be typed on the way to
// one inside, and is put at the nearest bound when the typing ends.
class RangeValidator : public QValidator {
public:
    RangeValidator(int minimum, int maximum, QObject *parent)
        : QValidator(parent), minimum_(minimum), maximum_(maximum)
    {
    }
    State validate(QString &input, int &) const override
    {
        for (QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        if (input.isEmpty())
            return Intermediate;
        return Held(input) == input ? Acceptable : Intermediate;
    }
    void fixup(QString &input) const override { input = Held(input); }
    // The text with a number out of range replaced by its nearest bound.
    QString Held(const QString &input) const
    {
        if (input.isEmpty())
            return input;
        // Runs of digits too long for an int are above any bound.
        const qlonglong value = input.size() > 12 ? qlonglong(maximum_) + 1 : input.toLongLong();
        if (value < minimum_)
            return QString::number(minimum_);
        if (value > maximum_)
            return QString::number(maximum_);
        return QString::number(value);
    }

private:
    int minimum_, maximum_;
};

}  // namespace

void UpDownEdit::holdTypedValues()
{
    holdsTypedValues_ = true;
    edit->setValidator(new RangeValidator(minimum, maximum, edit));
}

QString UpDownEdit::text() const
{
    if (holdsTypedValues_)
        return static_cast<const RangeValidator *>(edit->validator())->Held(edit->text());
    return edit->text();
}
void UpDownEdit::setText(const QString &text) { edit->setText(text); }

bool UpDownEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up) {
            stepBy(1);
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            stepBy(-1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

SettingsDialog::SettingsDialog(AppState &state, QWidget *parent) : QDialog(parent), st(state)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Impostazioni"));
    setAccessibleName(QStringLiteral("Impostazioni"));
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    resize(606, 262);
    QFont bold = f;
    bold.setBold(true);
    auto label = [&](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setFont(bold);
        return l;
    };

    folderEdit = new QLineEdit(this);
    folderEdit->setObjectName(QStringLiteral("folderEdit"));
    folderEdit->setAccessibleName(QStringLiteral("Cartella documenti"));
    browseButton = new QPushButton(QStringLiteral("Sfoglia"), this);
    browseButton->setFont(bold);
    timerEdit = new UpDownEdit(100, 500, QStringLiteral("Interval timer per dattilobraille"), this);
    rateEdit = new UpDownEdit(40, 80, QStringLiteral("Velocit\u00e0 sintesi vocale"), this);
    charsEdit = new UpDownEdit(10, 250, QStringLiteral("N. caratteri per riga"), this);
    linesEdit = new UpDownEdit(0, 200, QStringLiteral("N. righe per pagina"), this);
    charsEdit->holdTypedValues();
    linesEdit->holdTypedValues();
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setFont(bold);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Annulla"), this);
    cancelButton->setFont(bold);

    auto *grid = new QGridLayout;
    int row = 0;
    // A labelled row: the label names the field for a screen reader.
    auto addRow = [&](const QString &caption, QWidget *control, QWidget *buddy) {
        QLabel *l = label(caption);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
        grid->addWidget(control, row++, 1);
    };
    grid->addWidget(browseButton, row, 2);
    addRow(QStringLiteral("Cartella documenti : "), folderEdit, folderEdit);
    addRow(QStringLiteral("Interval timer per dattilobraille:"), timerEdit, timerEdit->edit);
    addRow(QStringLiteral("Velocit\u00e0 sintesi vocale : "), rateEdit, rateEdit->edit);
    grid->addWidget(label(QStringLiteral("Parametri per stampa su file Braille 6 punti")), row++, 0, 1, 3);
    addRow(QStringLiteral("N. caratteri per  riga :"), charsEdit, charsEdit->edit);
    addRow(QStringLiteral("N.righe per pagina ::"), linesEdit, linesEdit->edit);
    grid->addWidget(new QLabel(QStringLiteral("0 per eliminare salto pagina"), this), row++, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    // Folder browser, hidden until "Sfoglia".
    browserPanel = new QFrame(this);
    browserPanel->setFrameShape(QFrame::StyledPanel);
    browserPanel->setAccessibleName(QStringLiteral("Scelta cartella"));
    folderModel = new QFileSystemModel(browserPanel);
    folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folderModel->setRootPath(QString());
    folderList = new QTreeView(browserPanel);
    folderList->setModel(folderModel);
    folderList->setAccessibleName(QStringLiteral("Cartelle"));
    // One column of names: a header would take the first focus and be read as "Nome".
    folderList->setHeaderHidden(true);
    for (int c = 1; c < folderModel->columnCount(); ++c)
        folderList->hideColumn(c);
    driveList = new QComboBox(browserPanel);
    driveList->setAccessibleName(QStringLiteral("Unit\u00e0"));
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            driveList->addItem(volume.rootPath());
    browserOkButton = new QPushButton(QStringLiteral("Ok"), browserPanel);
    browserCancelButton = new QPushButton(QStringLiteral("Annulla"), browserPanel);
    auto *browserLayout = new QVBoxLayout(browserPanel);
    // A combo box is read by its current text ("/") unless a label names it.
    auto *driveLabel = new QLabel(QStringLiteral("Unit\u00e0"), browserPanel);
    driveLabel->setBuddy(driveList);
    browserLayout->addWidget(driveLabel);
    browserLayout->addWidget(driveList);
    browserLayout->addWidget(folderList, 1);
    auto *browserButtons = new QHBoxLayout;
    browserButtons->addWidget(browserOkButton);
    browserButtons->addWidget(browserCancelButton);
    browserLayout->addLayout(browserButtons);
    browserPanel->hide();

    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch();
    left->addLayout(buttons);
    main->addLayout(left, 2);
    main->addWidget(browserPanel, 1);

    connect(browseButton, &QPushButton::clicked, this, &SettingsDialog::browseFolders);
    connect(okButton, &QPushButton::clicked, this, &SettingsDialog::acceptSettings);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::cancelSettings);
    connect(browserOkButton, &QPushButton::clicked, this, &SettingsDialog::takeBrowsedFolder);
    connect(browserCancelButton, &QPushButton::clicked, browserPanel, &QWidget::hide);
    connect(driveList, &QComboBox::activated, this, [this](int index) {
        const QModelIndex i = folderModel->index(driveList->itemText(index));
        folderList->setCurrentIndex(i);
        folderList->scrollTo(i);
    });
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    showCurrentValues();
}

void SettingsDialog::showCurrentValues()
{
    folderEdit->setText(st.dataDirectory);
    timerEdit->setText(QString::number(st.timerInterval));
    rateEdit->setText(QString::number(st.speechRate));
    charsEdit->setText(st.charsPerLine);
    linesEdit->setText(st.linesPerPage);
    browserPanel->hide();
}

void SettingsDialog::browseFolders()
{
    if (!QFileInfo(folderEdit->text()).isDir())
        folderEdit->clear();
    // Without a folder the browser starts where "Ok" would take it from.
    const QModelIndex i = folderModel->index(folderEdit->text().isEmpty() ? QDir::currentPath()
                                                                          : QDir(folderEdit->text()).absolutePath());
    browserPanel->show();
    // Focus first, then the folder: the last focus event is the folder's, so
    // a screen reader reads its name.
    folderList->setFocus();
    folderList->setCurrentIndex(QModelIndex());
    folderList->setCurrentIndex(i);
    folderList->scrollTo(i);
}

void SettingsDialog::acceptSettings() { accept(); }
void SettingsDialog::cancelSettings() { reject(); }

QString SettingsDialog::currentFolder() const
{
    const QModelIndex i = folderList->currentIndex();
    return i.isValid() ? folderModel->filePath(i) : QDir::currentPath();
}

void SettingsDialog::takeBrowsedFolder()
{
    folderEdit->setText(currentFolder());
    browserPanel->hide();
}
