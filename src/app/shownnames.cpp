/*
 * Makes names and texts fit to show by escaping their control characters. Everything ends in
 * ShownName, which works on bytes; ShownMessage goes line by line to keep the line ends.
 */
#include "shownnames.h"

#include <QDir>
#include <QStringList>

#include "core/base/nametext.h"

QString ShownName(const QByteArray& raw) {
    return QString::fromStdString(velmora::EscapeControlCharacters(std::string_view(raw.constData(), std::size_t(raw.size()))));
}

QString ShownText(const QString& text) { return ShownName(text.toUtf8()); }

QString ShownPath(const std::filesystem::path& path) { return QDir::toNativeSeparators(ShownName(QByteArray::fromStdString(path.string()))); }

QString ShownMessage(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // A line may end in "\r\n", as some of the design's messages do.
        const bool crlf = line.endsWith(QLatin1Char('\r'));
        // The "\r" is set aside and put back, as the escaping would write it out like other
        // control characters.
        line = ShownText(crlf ? line.chopped(1) : line) + (crlf ? QStringLiteral("\r") : QString());
    }
    return lines.join(QLatin1Char('\n'));
}
