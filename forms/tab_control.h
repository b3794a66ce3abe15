#pragma once

#include "forms/control.h"

#include <array>

class QTabBar;
class QWidget;

namespace qv::forms {

class TabPanel;

// The tab control: three tabs in one row above a panel. Each tab has a
// page that covers the whole control, so a control on a tab is placed
// relative to the tab control's own outer top-left corner; the tab strip
// lies above the first control (420 twips). Only the current tab's page
// is shown. Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp change the
// tab from anywhere in the window.
class TabControl : public Control {
    Q_OBJECT
public:
    static constexpr int kTabs = 3;
    static constexpr int kStripHeightPixels = 25;

    TabControl(const QString& name, QWidget* container, const QStringList& captions,
               QObject* owner);

    int tab() const;
    void setTab(int index);
    QString tabCaption(int index) const;
    void setTabCaption(int index, const QString& caption);
    int tabs() const { return kTabs; }

    QWidget* page(int index) const { return m_pages.at(size_t(index)); }
    QTabBar* tabBar() const { return m_bar; }

signals:
    // A tab was chosen; the argument is the tab that was current before.
    void click(int previousTab);

protected:
    void applyGeometry() override;

private:
    void showCurrentPage();
    // Moves the focus onto the page of tab `index`, as a keyboard user
    // expects when the tab changes under a focused control.
    void focusPage(int index);

    TabPanel* m_panel;
    QTabBar* m_bar;
    std::array<QWidget*, kTabs> m_pages{};
    int m_current = 0;
};

}  // namespace qv::forms
