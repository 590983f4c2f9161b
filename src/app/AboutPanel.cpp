#include "app/AboutPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class AccessibleAboutPanel : public QAccessibleWidget {
public:
    explicit AccessibleAboutPanel(QWidget *w) : QAccessibleWidget(w, QAccessible::Dialog) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return static_cast<const AboutPanel *>(widget())->describedText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = widget()->isVisible();
        return s;
    }
};

class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(QWidget *w) : QAccessibleWidget(w, QAccessible::Link) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<LinkLabel *>(widget())->activate();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *aboutPanelAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("AboutPanel"))
        return new AccessibleAboutPanel(static_cast<QWidget *>(object));
    if (className == QLatin1String("LinkLabel"))
        return new AccessibleLink(static_cast<QWidget *>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(aboutPanelAccessible);
        return true;
    }();
    (void)installed;
}

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

AboutPanel::AboutPanel(QWidget *parent) : QFrame(parent)
{
    installAccessibleFactory();
}

QString AboutPanel::describedText() const
{
    QStringList parts;
    for (QObject *child : children()) {
        if (auto *label = qobject_cast<QLabel *>(child); label && !qobject_cast<LinkLabel *>(label)) {
            if (!label->text().isEmpty())
                parts << label->text();
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(child); text && text->isReadOnly()) {
            parts << text->toPlainText();
        }
    }
    return parts.join(u'\n');
}

bool AboutPanel::focusNextPrevChild(bool next)
{
    // While the panel covers the panes, Tab cycles through its own controls.
    QList<QWidget *> chain;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    }
    if (chain.isEmpty())
        return QFrame::focusNextPrevChild(next);
    qsizetype at = chain.indexOf(focusWidget());
    if (at < 0)
        at = next ? chain.size() - 1 : 0;
    at = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void AboutPanel::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event) && defaultButton_ && event->modifiers() == Qt::NoModifier) {
        defaultButton_->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    installAccessibleFactory();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if ((isEnter(event) || event->key() == Qt::Key_Space) && event->modifiers() == Qt::NoModifier) {
        emit activated();
        return;
    }
    QLabel::keyPressEvent(event);
}

// The focused link is marked the way the mouse marks it.
void LinkLabel::focusInEvent(QFocusEvent *event)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::red);
    setPalette(p);
    QLabel::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent *event)
{
    setPalette(parentWidget() ? parentWidget()->palette() : QPalette());
    QLabel::focusOutEvent(event);
}
