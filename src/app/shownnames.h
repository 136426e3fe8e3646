// Names from the disk as the window shows them. A file or folder name may hold a line
// end, a tab or a terminal's escape byte; shown as they are, such names could split a
// log line, forge one, or break a tree row. Every name the window shows passes here,
// written out as the core's EscapeControlCharacters writes it (escaping twice changes
// nothing, so a text may pass more than once).
#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

// One line: every control character written out.
QString ShownText(const QString& text);
// A name as the file system gave it (need not be UTF-8).
QString ShownName(const QByteArray& raw);
// A path, with the platform's separators.
QString ShownPath(const std::filesystem::path& path);
// A text of several lines (a message box): the line ends ("\n", "\r\n") stay, every other control
// character is written out.
QString ShownMessage(const QString& text);
