/*
 * Supplies the font and the colour that differ by platform, so that callers need no platform
 * branches of their own.
 */
#include "platformlook.h"

#include <QFontDatabase>
#include <QStringList>

#include "core/render/decoder.h"

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#endif

namespace {

QString WindowFontFamily() {
    // Looked up once, at the first call, and kept from then on; QFontDatabase needs the
    // application object to exist by then.
    static const QString family = [] {
        if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) return QStringLiteral("Tahoma");
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

}  // namespace

QFont WindowFont() {
    QFont font(WindowFontFamily());
    font.setPointSize(8);
    return font;
}

velmora::Rgba32 ScrollBarColor() {
#ifdef _WIN32
    const DWORD color = GetSysColor(COLOR_SCROLLBAR);
    return velmora::MakeColor32(GetRValue(color), GetGValue(color), GetBValue(color), 255);
#else
    return velmora::kDefaultScrollBarColor;
#endif
}
