// The folder beside the running executable, where "Save BMP", "Save image" and the
// palette export write. Tests point it at a temporary folder instead.
#pragma once

#include <QString>

class ExecutableFolder {
public:
    // The folder, always ending in a path separator.
    QString Path() const;
    // Replaces the executable's folder; an empty text restores it.
    void Override(const QString& folder) { override_ = folder; }

private:
    QString override_;
};
