// Windows: the system's own substitutes (the FontSubstitutes key), then the
// TrueType faces Windows ships in place of its bitmap faces.
#include "forms/font_faces.h"

#include <QSettings>

namespace qv::forms {

QString scalableFace(const QString& designFace)
{
    const QSettings substitutes(
        QStringLiteral(
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes"),
        QSettings::NativeFormat);
    const QString substitute = substitutes.value(designFace).toString();
    if (!substitute.isEmpty() && substitute.compare(designFace, Qt::CaseInsensitive) != 0)
        return substitute;
    // Microsoft Sans Serif is MS Sans Serif redrawn as TrueType, with its
    // metrics; Windows has no TrueType Fixedsys, and Lucida Console is the
    // fixed-pitch TrueType face it ships beside it.
    struct Pair {
        const char16_t* bitmap;
        const char16_t* scalable;
    };
    static constexpr Pair kShipped[] = {{u"MS Sans Serif", u"Microsoft Sans Serif"},
                                        {u"Fixedsys", u"Lucida Console"},
                                        {u"Courier", u"Courier New"}};
    for (const Pair& pair : kShipped) {
        if (designFace.compare(QStringView(pair.bitmap), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(pair.scalable);
    }
    return {};
}

}  // namespace qv::forms
