#include "forms/dialogs.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace qv::forms {

namespace {

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

MsgResult fromQt(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    default:
        return MsgResult::Ok;
    }
}

// The longest line a box lays out whole; no message of the program has one
// near it, only a detail quoted from outside (a line of a broken file).
constexpr qsizetype kMaxLineLength = 4096;

// The size of the text wrapped at word boundaries into `width`; a word
// wider than that stays whole. An empty line takes a row.
QSize wrappedSize(const QFontMetrics& metrics, int width, const QString& text)
{
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, text);
    return {needed.width(), std::max(needed.height(), metrics.lineSpacing())};
}

bool fitsIn(const QFontMetrics& metrics, QSize room, const QString& text)
{
    const QSize needed = wrappedSize(metrics, room.width(), text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// The prompt as a box with room for `room` shows it: the lines that fit
// whole as they are, then the first one that does not, cut short with an
// ellipsis, and nothing after it.
QString fittedPrompt(const QString& prompt, const QFontMetrics& metrics, QSize room)
{
    const QString ellipsis(QChar(0x2026));
    QStringList shown;
    int used = 0;
    for (const QString& line : prompt.split(u'\n')) {
        if (line.size() <= kMaxLineLength &&
            fitsIn(metrics, QSize(room.width(), room.height() - used), line)) {
            shown.append(line);
            used += wrappedSize(metrics, room.width(), line).height();
            continue;
        }
        // The longest start of the line that fits in what is left, at least a row.
        const QSize left(room.width(), std::max(room.height() - used, metrics.lineSpacing()));
        qsizetype fits = 0;
        qsizetype tooLong = std::min(line.size(), kMaxLineLength) + 1;
        while (tooLong - fits > 1) {
            const qsizetype mid = (fits + tooLong) / 2;
            if (fitsIn(metrics, left, line.left(mid) + ellipsis))
                fits = mid;
            else
                tooLong = mid;
        }
        if (fits > 0 && line.at(fits - 1).isHighSurrogate())
            --fits;  // never half a character
        shown.append(line.left(fits) + ellipsis);
        break;
    }
    return shown.join(u'\n');
}

}  // namespace

MsgResult QtDialogService::msgBox(const QString& prompt, MsgButtons buttons, MsgIcon icon,
                                  const QString& title)
{
    QMessageBox box(qtIcon(icon), titleOrApplication(title), prompt, qtButtons(buttons), m_parent);
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setTextFormat(Qt::PlainText);
    // The box never grows beyond the screen: the text gets at most half its
    // width (where a box starts wrapping) and half its height.
    const QScreen* screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen();
    if (const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        label && screen) {
        const QRect available = screen->availableGeometry();
        const QSize room(std::min(available.width() / 2, 500), available.height() / 2);
        box.setText(fittedPrompt(prompt, label->fontMetrics(), room));
    }
    // Closing the box with Escape or its close button answers Cancel
    // where there is one, else OK.
    return fromQt(box.exec());
}

std::optional<QString> QtDialogService::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText)
{
    QInputDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(titleOrApplication(title));
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

}  // namespace qv::forms
