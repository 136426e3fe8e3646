/*
 * Builds file system paths from text or raw name bytes: by way of wide strings on Windows, of the
 * encoded bytes elsewhere.
 */
#include "pathtext.h"

#include <QFile>

std::filesystem::path PathFromText(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

std::filesystem::path PathFromRawName(const QByteArray& raw) {
#ifdef _WIN32
    return std::filesystem::path(QString::fromUtf8(raw).toStdWString());
#else
    return std::filesystem::path(raw.toStdString());
#endif
}
