// Paths between the window's texts and the file system.
#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

// A path typed or shown as text.
std::filesystem::path PathFromText(const QString& text);

// A path part from a name as the file system listed it.
std::filesystem::path PathFromRawName(const QByteArray& raw);
