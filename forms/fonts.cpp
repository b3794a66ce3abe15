#include "forms/fonts.h"

#include "forms/font_faces.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace qv::forms {

namespace {

// Whether the system has the face. A face it lacks is left out of the font's
// families: Qt would otherwise ask the system for its fallbacks again for each
// size and weight of it (a slow, full search at every start), only to end at a
// family of the same kind, which the list below names anyway.
bool installed(const QString& face)
{
    static const QStringList families = QFontDatabase::families();
    return families.contains(face, Qt::CaseInsensitive);
}

// The face a design face is shown in: the face itself where it scales, else
// the system's scalable face of its metrics where that is installed, else
// the face as it is (a bitmap face, at its nearest size). Empty where the
// system has none of them.
QString shownFace(const QString& face)
{
    static QHash<QString, QString> known;
    const auto found = known.constFind(face);
    if (found != known.constEnd())
        return *found;
    QString shown;
    if (installed(face) && QFontDatabase::isSmoothlyScalable(face))
        shown = face;
    else if (const QString scalable = scalableFace(face);
             !scalable.isEmpty() && installed(scalable))
        shown = scalable;
    else if (installed(face))
        shown = face;
    known.insert(face, shown);
    return shown;
}

}  // namespace

QFont designFont(const FontSpec& design)
{
    const QString face = QString::fromLatin1(design.face);
    const bool fixed = face.compare(QLatin1String("Fixedsys"), Qt::CaseInsensitive) == 0;
    QStringList families =
        fixed ? QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                            QStringLiteral("Monospace")}
              : QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                            QStringLiteral("Sans Serif")};
    if (const QString shown = shownFace(face); !shown.isEmpty())
        families.prepend(shown);
    QFont font(families.constFirst());
    font.setPointSizeF(design.points);
    font.setBold(design.bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStyleHint(fixed ? QFont::TypeWriter : QFont::SansSerif);
    if (fixed)
        font.setFixedPitch(true);
    font.setFamilies(families);
    return font;
}

}  // namespace qv::forms
