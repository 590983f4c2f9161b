/*
 * Builds the two modeless search dialogs. The SearchDialog constructor makes the search field, the
 * three option boxes and the find-next and cancel buttons that both share; each subclass then adds
 * its own controls, lays everything out on its grid with placeSearchField for row 0, enables its
 * searching buttons through offerWhileSearchText and sets the Tab order. Buttons only emit
 * findNext or replace; whoever connects them does the searching, reading findText, replaceText and
 * the options, whose texts come back in composed form.
 */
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

QCheckBox *checkBox(const QString &caption, const QString &name, QWidget *parent)
{
    // The ampersand in the caption marks the letter of its Alt shortcut.
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

// The order in which Tab visits the controls.
void TabOrder(std::initializer_list<QWidget *> widgets)
{
    // Each widget is chained to the one before it: {A, B, C} gives A to B and B to C, and fewer
    // than two widgets set nothing.
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

}  // namespace

// ------------------------------------------------------------------ both dialogs

SearchDialog::SearchDialog(QWidget *parent, const QString &name, const QString &caption) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    // Modeless, so the main window stays usable while the dialog is open.
    setModal(false);

    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    WholeWordBox = checkBox(QStringLiteral("Solo parole &intere"), QStringLiteral("WholeWordBox"), this);
    MatchCaseBox = checkBox(QStringLiteral("&Maiuscole/minuscole"), QStringLiteral("MatchCaseBox"), this);
    IgnoreMarksBox = checkBox(QStringLiteral("Ignora &accenti e spiriti"), QStringLiteral("IgnoreMarksBox"), this);
    // Enter in a field presses the default button, find next.
    FindNextButton = addButton(QStringLiteral("T&rova successivo"), QStringLiteral("FindNextButton"));
    FindNextButton->setDefault(true);
    CancelButton = addButton(QStringLiteral("Annulla"), QStringLiteral("CancelButton"));

    connect(FindNextButton, &QPushButton::clicked, this, &SearchDialog::findNext);
    // Cancel only hides the dialog, so its fields and options are still there when it is shown
    // again.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
}

QPushButton *SearchDialog::addButton(const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(true);
    return b;
}

void SearchDialog::placeSearchField(QGridLayout *grid)
{
    auto *label = new QLabel(QStringLiteral("&Trova:"), this);
    // The label's Alt shortcut moves the focus to the search field.
    label->setBuddy(FindEdit);
    grid->addWidget(label, 0, 0);
    grid->addWidget(FindEdit, 0, 1);
}

void SearchDialog::offerWhileSearchText(std::initializer_list<QPushButton *> buttons)
{
    const QList<QPushButton *> list(buttons);
    // The list is copied because the array behind the initializer list is gone once this call
    // returns, while the lambda lives on.
    auto update = [this, list] {
        for (QPushButton *b : list)
            b->setEnabled(!FindEdit->text().isEmpty());
    };
    connect(FindEdit, &QLineEdit::textChanged, this, update);
    // Run once now: the field starts empty, so the buttons start disabled.
    update();
}

// Pasted Greek may come decomposed; the panes hold composed text.
QString SearchDialog::findText() const { return FindEdit->text().normalized(QString::NormalizationForm_C); }
bool SearchDialog::matchCase() const { return MatchCaseBox->isChecked(); }
bool SearchDialog::wholeWord() const { return WholeWordBox->isChecked(); }
bool SearchDialog::ignoreMarks() const { return IgnoreMarksBox->isChecked(); }

// ------------------------------------------------------------------ find

FindDialog::FindDialog(QWidget *parent)
    : SearchDialog(parent, QStringLiteral("findDialog"), QStringLiteral("Trova"))
{
    auto *direction = new QGroupBox(QStringLiteral("Direzione"), this);
    UpButton = new QRadioButton(QStringLiteral("&Su"), direction);
    UpButton->setObjectName(QStringLiteral("UpButton"));
    DownButton = new QRadioButton(QStringLiteral("&Giù"), direction);
    DownButton->setObjectName(QStringLiteral("DownButton"));
    // Down starts checked.
    DownButton->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(UpButton);
    dirLayout->addWidget(DownButton);

    // Column 0 holds labels and options, column 1 the field and the direction box, column 2 the
    // buttons.
    auto *grid = new QGridLayout(this);
    placeSearchField(grid);
    grid->addWidget(FindNextButton, 0, 2);
    grid->addWidget(WholeWordBox, 1, 0, 1, 2);
    grid->addWidget(CancelButton, 1, 2);
    grid->addWidget(MatchCaseBox, 2, 0);
    grid->addWidget(direction, 2, 1);
    grid->addWidget(IgnoreMarksBox, 3, 0, 1, 2);

    offerWhileSearchText({FindNextButton});
    TabOrder({FindEdit, WholeWordBox, MatchCaseBox, IgnoreMarksBox, UpButton, DownButton, FindNextButton, CancelButton});
}

// ------------------------------------------------------------------ replace

ReplaceDialog::ReplaceDialog(QWidget *parent)
    : SearchDialog(parent, QStringLiteral("replaceDialog"), QStringLiteral("Sostituisci"))
{
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    auto *replaceLabel = new QLabel(QStringLiteral("&Sostituisci con:"), this);
    replaceLabel->setBuddy(ReplaceEdit);
    ReplaceButton = addButton(QStringLiteral("S&ostituisci"), QStringLiteral("ReplaceButton"));
    ReplaceAllButton = addButton(QStringLiteral("Sostituisci t&utto"), QStringLiteral("ReplaceAllButton"));

    auto *grid = new QGridLayout(this);
    placeSearchField(grid);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(ReplaceEdit, 1, 1);
    grid->addWidget(WholeWordBox, 2, 0, 1, 2);
    grid->addWidget(MatchCaseBox, 3, 0, 1, 2);
    grid->addWidget(IgnoreMarksBox, 4, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(FindNextButton);
    buttons->addWidget(ReplaceButton);
    buttons->addWidget(ReplaceAllButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    // The button column spans rows 0 to 4, and the stretch keeps the buttons at its top.
    grid->addLayout(buttons, 0, 2, 5, 1);

    offerWhileSearchText({FindNextButton, ReplaceButton, ReplaceAllButton});
    TabOrder({FindEdit, ReplaceEdit, WholeWordBox, MatchCaseBox, IgnoreMarksBox, FindNextButton, ReplaceButton,
              ReplaceAllButton, CancelButton});
    connect(ReplaceButton, &QPushButton::clicked, this, &ReplaceDialog::replace);
    // Both buttons emit the same replace signal, which carries nothing to tell them apart.
    connect(ReplaceAllButton, &QPushButton::clicked, this, &ReplaceDialog::replace);
}

// Composed like findText, so the inserted text matches the composed text the panes hold.
QString ReplaceDialog::replaceText() const { return ReplaceEdit->text().normalized(QString::NormalizationForm_C); }
