/*
 * Keeps a tab strip and its stacked pages in step. A change of tab, by the user or through setTab,
 * reaches the currentChanged handler, which stores the index, shows the matching page and then
 * emits click with the previous index. A resize lays out the strip and the pages together, with
 * the strip on top.
 */
#include "forms/tab_control.h"

#include "forms/fonts.h"

#include <QPainter>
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
        // value() gives an empty caption when the list has fewer than kTabs entries.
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

    // Connected after the tabs are added, because the first addTab already makes tab 0 current and
    // would run this handler during construction.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        const int previous = m_current;
        m_current = index;
        showCurrentPage();
        // m_current is already updated, so a listener that calls tab() gets the new tab.
        if (index != previous)
            emit click(previous);
    });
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
    for (int i = 0; i < kTabs; ++i)
        m_pages[size_t(i)]->setVisible(i == m_current);
    m_bar->raise();
}

}  // namespace qv::forms
