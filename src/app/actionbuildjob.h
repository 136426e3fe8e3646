// "Build action from frames...": what the author chose, and the work that turns the
// pictures into one BIN action file off the user-interface thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/base/workobserver.h"

struct ActionBuildRequest {
    QString Input;   // a sheet's JSON (Velmora's or Aseprite's) or a folder of PNG frames
    QString Anchor;  // "X,Y", or empty to take the input's own
    bool Edges = false;
    bool Dither = false;
    bool AllowPartialDirections = false;
    QString Output;  // the BIN file to write
    bool CroppedFrames = false;  // frames of different sizes, each placed by its own anchor
    QString KeyColour;           // "RRGGBB", the colour that stands for transparent, or empty
};

struct ActionBuildResult {
    QString Output;
    QString Summary;       // "Built <file> from the <kind> <input>: <n> frames, <colours>"
    QStringList Warnings;  // each names the output
};

// Reads the input, builds the action and writes it. The output is refused (an Error
// naming it) when it would land on the library that `libraryRoot` names (none when
// empty) or on a file the build reads. The observer hears each stage (read, build,
// write) as it begins, with the stage's number and text; a stop asked through it ends
// the build before the next stage with an Error of code Cancelled; nothing is written then.
ActionBuildResult RunActionBuild(const ActionBuildRequest& request, const std::filesystem::path& libraryRoot,
                                 const velmora::WorkObserver& observer = {});

// Where a build of `input` goes by default in `folder`: "<folder>/<body>/<action>.bin"
// when the JSON Velmora wrote (the sheet's, or the one in a frames folder) names the
// body and action, or the input's name starts as the exports name an action ("000400_04_sheet.json",
// "400_4"), named as a library names them, so that the output is a library of its own (and
// an overlay for patch); else
// "<folder>/<input's stem>.bin".
QString SuggestedBuildOutput(const QString& input, const QString& folder);

// True when the file lies where a library keeps an action: "<root>/<body>/<action>.bin",
// the body folder and the stem each a number as the scan reads a body folder's name.
bool InLibraryLayout(const QString& file);

// True when the input says nothing of where the origin lies, so that the build needs an
// anchor from the author: a folder of frames without a JSON beside them, or an Aseprite
// sheet without a slice named "origin" or "pivot".
bool AnchorNeeded(const QString& input);
