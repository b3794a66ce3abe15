#pragma once

#include "forms/control.h"
#include "forms/text_store.h"

#include <QStringView>

#include <initializer_list>

class QWidget;

namespace qv::forms {

class LineEdit;
class TextView;

// A text box. Single-line boxes sit on a line edit; multi-line boxes on
// TextView, which keeps the exact text (CR LF stays CR LF) and takes text
// in front cheaply, for the log boxes. A length limit binds the user's
// typing and pasting only, never text set by the program.
class TextBox : public Control {
    Q_OBJECT
public:
    struct Options {
        bool multiLine = false;
        bool wordWrap = true;  // multi-line only; false adds a horizontal scroll bar
        bool centred = false;
        bool readOnly = false;
        bool tabStop = true;
        int maxLength = 0;  // 0: no limit
    };
    TextBox(const QString& name, QWidget* container, const Options& options, QObject* owner);

    QString text() const;
    // Characters [pos, pos + len) of the text (clamped), for reading a long
    // text a piece at a time.
    QString textMid(qsizetype pos, qsizetype len) const;
    void setText(const QString& text);
    // Takes over a text built a piece at a time (see TextStore).
    void setText(TextStore&& text);
    // Puts text in front of the whole old text (multi-line boxes: the
    // cost does not depend on what the box holds). Latin-1 text, one
    // character a byte, goes in without a UTF-16 copy.
    void prependText(QStringView piece);
    void prependText(QLatin1StringView piece);
    // Puts lines in front, the first on top, as one change; each line is
    // given in parts, Latin-1 or UTF-16, which go into the text as they are
    // (see TextView).
    void prependLines(CharChunks::Parts lines);
    // Adds text at the end, with the same cost promise.
    void appendText(QStringView piece);
    void appendText(QLatin1StringView piece);
    qsizetype textLength() const;

    // Positions are 64-bit: a multi-line box may hold more than 2^31 characters.
    qsizetype selStart() const;
    void setSelStart(qsizetype position);
    qsizetype selLength() const;
    void setSelLength(qsizetype length);

    int maxLength() const { return m_maxLength; }
    bool multiLine() const { return m_view != nullptr; }

signals:
    // After every change of the text, by the program or by the user.
    void change();
    // A multi-line box gave up its oldest text (see TextView), with the line
    // that says so.
    void olderTextDropped(const QString& notice);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    LineEdit* m_line = nullptr;
    TextView* m_view = nullptr;
    int m_maxLength;
    bool m_forwardingChange = false;  // someone listens to change()
};

}  // namespace qv::forms
