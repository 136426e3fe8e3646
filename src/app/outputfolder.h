// The one folder every fixed-name output goes to: picture.bmp, palette.txt,
// export/<body>.bmp, export/<body>/, and the folder the export and build dialogs offer
// first. A portable copy writes beside its executable; an installed one, whose
// executable sits in a folder only the system writes, writes under the user's own
// files instead. The user may choose another folder, which is remembered.
#pragma once

#include <QString>

class QSettings;

class OutputFolder {
public:
    // The folder, always ending in a path separator: the one chosen when it can be
    // written, else the default.
    QString Path() const;
    // The executable's folder when it can be written, else a Velmora folder in the
    // user's pictures (or documents, or home) folder.
    QString Default() const;
    // The folder the user chose; empty: the default.
    const QString& Chosen() const { return chosen_; }
    void Choose(const QString& folder);
    // Where picture.png goes: the folder Velmora was started from when it can be
    // written, else Path().
    QString PngFolder() const;
    // Makes Path() when missing, so that a fixed-name file can be written into it.
    void Make() const;

    // Replace the executable's folder and the user's files folder (tests); an empty
    // text restores the real one.
    void OverrideExecutable(const QString& folder) { executable_ = folder; }
    void OverrideUserFiles(const QString& folder) { userFiles_ = folder; }

    void Restore(const QSettings& store);
    void Store(QSettings& store) const;

    // True when files can be written into `folder`: it is a folder that can be written,
    // or it is missing and the nearest folder above it can be written (it would be made).
    static bool CanWriteIn(const QString& folder);
    // `folder` when files can be written there, else `fallback`.
    static QString WritableOr(const QString& folder, const QString& fallback);

private:
    QString executable_;
    QString userFiles_;
    QString chosen_;
};
