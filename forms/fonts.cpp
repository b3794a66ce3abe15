#include "forms/fonts.h"

#include <QFontDatabase>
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
    if (installed(face))
        families.prepend(face);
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
