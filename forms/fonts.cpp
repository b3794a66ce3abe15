#include "forms/fonts.h"

#include <QStringList>

namespace qv::forms {

QFont designFont(const FontSpec& design)
{
    const QString face = QString::fromLatin1(design.face);
    QFont font(face);
    font.setPointSizeF(design.points);
    font.setBold(design.bold);
    font.setItalic(false);
    font.setUnderline(false);
    if (face.compare(QLatin1String("Fixedsys"), Qt::CaseInsensitive) == 0) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setFamilies(QStringList{face, QStringLiteral("DejaVu Sans Mono"),
                                     QStringLiteral("Liberation Mono"),
                                     QStringLiteral("Monospace")});
    } else {
        font.setStyleHint(QFont::SansSerif);
        font.setFamilies(QStringList{face, QStringLiteral("DejaVu Sans"),
                                     QStringLiteral("Liberation Sans"),
                                     QStringLiteral("Sans Serif")});
    }
    return font;
}

}  // namespace qv::forms
