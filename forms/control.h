#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qv::forms {

// Base of every visible control: the properties that handlers read and
// write, in the window's units. Geometry is kept in twips exactly as set,
// so reading Left back gives the value written, not a rounded pixel.
// Enabled and Visible are the control's own states: a control on a tab
// that is not current keeps Visible true although it is not on screen.
class Control : public QObject {
    Q_OBJECT
public:
    Control(const QString& name, QWidget* widget, QObject* owner);
    ~Control() override;

    QWidget* widget() const { return m_widget; }
    QString name() const { return objectName(); }

    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void move(int left, int top, int width, int height);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool visible() const { return m_visible; }
    void setVisible(bool on);

    QString toolTipText() const;
    void setToolTipText(const QString& text);

    // What assistive technology (a screen reader) says for the control.
    QString accessibleName() const;
    virtual void setAccessibleName(const QString& text);

    // Repaints at once (the platform's Refresh).
    void refresh();

protected:
    // Hook for controls whose widget must follow a size change (labels
    // that size themselves, the tab control's pages).
    virtual void applyGeometry();

private:
    QWidget* m_widget;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_enabled = true;
    bool m_visible = true;
};

}  // namespace qv::forms
