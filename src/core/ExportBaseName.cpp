#include "core/StemlyxChild.h"

#include "widgets/AppState.h"

namespace stemlyx {

QString TChildForm::MakeExportBaseName(const QString& fName) const
{
    // Case is ignored, so the first pair already turns "Å" into "a".
    static const char16_t* const replacements[][2] = {
        {u"å", u"a"}, {u"Å", u"a"}, {u"ä", u"a"}, {u"Ä", u"a"},
        {u"ö", u"o"}, {u"Ö", u"o"}, {u".", u"_"}, {u" ", u"_"},
    };
    QString name = ShortenSDCTag(fName);
    for (const auto& r : replacements)
        name.replace(QString::fromUtf16(r[0]), QString::fromUtf16(r[1]), Qt::CaseInsensitive);
    return name;
}

} // namespace stemlyx
