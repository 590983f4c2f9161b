#include "docs/gui/FindReplaceDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &caption, const QString &name, QWidget *parent)
{
    // Enter presses the button that has the focus; in a field it presses the
    // dialog's default button, find next.
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(true);
    return b;
}

QCheckBox *checkBox(const QString &caption, const QString &name, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

}  // namespace

TFindDialog::TFindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Trova"));
    setModal(false);

    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    auto *label = new QLabel(QStringLiteral("&Trova:"), this);
    label->setBuddy(FindEdit);
    WholeWordBox = checkBox(QStringLiteral("Solo parole &intere"), QStringLiteral("WholeWordBox"), this);
    MatchCaseBox = checkBox(QStringLiteral("&Maiuscole/minuscole"), QStringLiteral("MatchCaseBox"), this);
    auto *direction = new QGroupBox(QStringLiteral("Direzione"), this);
    UpButton = new QRadioButton(QStringLiteral("&Su"), direction);
    UpButton->setObjectName(QStringLiteral("UpButton"));
    DownButton = new QRadioButton(QStringLiteral("&Giù"), direction);
    DownButton->setObjectName(QStringLiteral("DownButton"));
    DownButton->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(UpButton);
    dirLayout->addWidget(DownButton);
    FindNextButton = button(QStringLiteral("T&rova successivo"), QStringLiteral("FindNextButton"), this);
    FindNextButton->setDefault(true);
    CancelButton = button(QStringLiteral("Annulla"), QStringLiteral("CancelButton"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(FindEdit, 0, 1);
    grid->addWidget(FindNextButton, 0, 2);
    grid->addWidget(WholeWordBox, 1, 0, 1, 2);
    grid->addWidget(CancelButton, 1, 2);
    grid->addWidget(MatchCaseBox, 2, 0);
    grid->addWidget(direction, 2, 1);

    // The button is offered only while there is something to search for.
    auto update = [this] { FindNextButton->setEnabled(!FindEdit->text().isEmpty()); };
    connect(FindEdit, &QLineEdit::textChanged, this, update);
    update();
    connect(FindNextButton, &QPushButton::clicked, this, &TFindDialog::findNext);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
}

QString TFindDialog::findText() const { return FindEdit->text(); }
bool TFindDialog::matchCase() const { return MatchCaseBox->isChecked(); }
bool TFindDialog::wholeWord() const { return WholeWordBox->isChecked(); }

TReplaceDialog::TReplaceDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDialog1"));
    setWindowTitle(QStringLiteral("Sostituisci"));
    setModal(false);

    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    auto *findLabel = new QLabel(QStringLiteral("&Trova:"), this);
    findLabel->setBuddy(FindEdit);
    auto *replaceLabel = new QLabel(QStringLiteral("&Sostituisci con:"), this);
    replaceLabel->setBuddy(ReplaceEdit);
    WholeWordBox = checkBox(QStringLiteral("Solo parole &intere"), QStringLiteral("WholeWordBox"), this);
    MatchCaseBox = checkBox(QStringLiteral("&Maiuscole/minuscole"), QStringLiteral("MatchCaseBox"), this);
    FindNextButton = button(QStringLiteral("T&rova successivo"), QStringLiteral("FindNextButton"), this);
    FindNextButton->setDefault(true);
    ReplaceButton = button(QStringLiteral("S&ostituisci"), QStringLiteral("ReplaceButton"), this);
    ReplaceAllButton = button(QStringLiteral("Sostituisci t&utto"), QStringLiteral("ReplaceAllButton"), this);
    CancelButton = button(QStringLiteral("Annulla"), QStringLiteral("CancelButton"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FindEdit, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(ReplaceEdit, 1, 1);
    grid->addWidget(WholeWordBox, 2, 0, 1, 2);
    grid->addWidget(MatchCaseBox, 3, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(FindNextButton);
    buttons->addWidget(ReplaceButton);
    buttons->addWidget(ReplaceAllButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);

    auto update = [this] {
        const bool any = !FindEdit->text().isEmpty();
        FindNextButton->setEnabled(any);
        ReplaceButton->setEnabled(any);
        ReplaceAllButton->setEnabled(any);
    };
    connect(FindEdit, &QLineEdit::textChanged, this, update);
    update();
    connect(FindNextButton, &QPushButton::clicked, this, &TReplaceDialog::findNext);
    connect(ReplaceButton, &QPushButton::clicked, this, &TReplaceDialog::replace);
    connect(ReplaceAllButton, &QPushButton::clicked, this, &TReplaceDialog::replace);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
}

QString TReplaceDialog::findText() const { return FindEdit->text(); }
QString TReplaceDialog::replaceText() const { return ReplaceEdit->text(); }
bool TReplaceDialog::matchCase() const { return MatchCaseBox->isChecked(); }
bool TReplaceDialog::wholeWord() const { return WholeWordBox->isChecked(); }
