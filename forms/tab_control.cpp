#include "forms/tab_control.h"

#include "forms/fonts.h"

#include <QApplication>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QWidget>

namespace qv::forms {

// Draws the panel under the tab strip.
class TabPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        // The frame starts at y = 24, so it overlaps the 25-pixel strip by one pixel.
        option.rect = rect().adjusted(0, TabControl::kStripHeightPixels - 1, 0, 0);
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
    }
};

TabControl::TabControl(const QString& name, QWidget* container, const QStringList& captions,
                       QObject* owner)
    : Control(name, new TabPanel(container), owner), m_panel(static_cast<TabPanel*>(widget())),
      m_bar(new QTabBar(m_panel))
{
    for (int i = 0; i < kTabs; ++i) {
        auto* page = new QWidget(m_panel);
        page->setObjectName(QStringLiteral("%1_tab%2").arg(name).arg(i));
        m_pages[size_t(i)] = page;
        m_bar->addTab(captions.value(i));
    }
    m_bar->setObjectName(name + QStringLiteral("_tabs"));
    m_bar->setFont(designFont({"Calibri", 9.75, false}));
    m_bar->setExpanding(true);
    m_bar->setUsesScrollButtons(false);
    m_bar->setElideMode(Qt::ElideRight);
    m_bar->setDrawBase(false);
    // The strip stays above the pages so that it keeps its clicks.
    m_bar->raise();
    showCurrentPage();

    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        const int previous = m_current;
        QWidget* focused = QApplication::focusWidget();
        const bool focusOnPage = focused && m_pages[size_t(previous)]->isAncestorOf(focused);
        m_current = index;
        showCurrentPage();
        if (focusOnPage)
            focusPage(index);
        if (index != previous)
            emit click(previous);
    });

    // The desktop's keys of a tabbed dialog, from anywhere in the window:
    // Ctrl+Tab and Ctrl+PgDn the next tab, Ctrl+Shift+Tab and Ctrl+PgUp the
    // one before, round the ends. They choose the tab as a click does.
    // Shift+Tab comes as Backtab, and on X11 also as Ctrl+Shift+Tab: where
    // one press matches two of the keys, Qt calls it ambiguous, and since
    // they all mean the same step, that is taken as well.
    const auto keys = [this](const QList<QKeySequence>& sequences, int step) {
        auto* shortcut = new QShortcut(m_panel);
        shortcut->setKeys(sequences);
        shortcut->setContext(Qt::WindowShortcut);
        const auto turn = [this, step] { setTab((m_current + step + kTabs) % kTabs); };
        connect(shortcut, &QShortcut::activated, this, turn);
        connect(shortcut, &QShortcut::activatedAmbiguously, this, turn);
    };
    keys({Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageDown}, 1);
    keys({Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::Key_Backtab,
          Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageUp},
         -1);
}

int TabControl::tab() const
{
    return m_current;
}
void TabControl::setTab(int index)
{
    // Choosing the tab that is already current changes nothing and emits no click.
    m_bar->setCurrentIndex(index);
}
QString TabControl::tabCaption(int index) const
{
    return m_bar->tabText(index);
}
void TabControl::setTabCaption(int index, const QString& caption)
{
    m_bar->setTabText(index, caption);
}

void TabControl::applyGeometry()
{
    Control::applyGeometry();
    const QSize size = m_panel->size();
    m_bar->setGeometry(0, 0, size.width(), kStripHeightPixels);
    for (QWidget* page : m_pages)
        page->setGeometry(0, 0, size.width(), size.height());
    m_bar->raise();
}

void TabControl::showCurrentPage()
{
    // The new page first: a page hidden with the focus on it hands the focus
    // on to the next visible control.
    m_pages[size_t(m_current)]->setVisible(true);
    for (int i = 0; i < kTabs; ++i) {
        if (i != m_current)
            m_pages[size_t(i)]->setVisible(false);
    }
    m_bar->raise();
}

void TabControl::focusPage(int index)
{
    QWidget* page = m_pages[size_t(index)];
    const auto takes = [page](QWidget* w) {
        return w && page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
               (w->focusPolicy() & Qt::TabFocus);
    };
    // Where the focus last was on that page, else its first control in the
    // keyboard order.
    QWidget* target = takes(page->focusWidget()) ? page->focusWidget() : nullptr;
    for (QWidget* w = m_bar->nextInFocusChain(); !target && w != m_bar; w = w->nextInFocusChain()) {
        if (takes(w))
            target = w;
    }
    if (target)
        target->setFocus(Qt::TabFocusReason);
}

}  // namespace qv::forms
