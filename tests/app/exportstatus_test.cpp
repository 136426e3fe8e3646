// What the status bar says an export wrote: counts in the singular and the plural, what
// MulPatcher folders add (palettes, liste.txt) and what a cancelled or failed export left.
#include <gtest/gtest.h>

#include "exportstatus.h"

namespace {

using velmora::ExportKind;
using velmora::ExportOutcome;

// Runs BodyExportStatus and BodiesExportStatus over tables of outcomes and compares the whole
// text, so one changed word, comma or plural fails its row. BodyResult builds the input for one
// body, while the test for several bodies fills its BodiesExportOutcome in the loop. Each expected
// text ends in "to" or "in": the folder itself is no part of what these functions return.
velmora::BodyExportResult BodyResult(ExportOutcome outcome, std::int64_t frames, std::int64_t total, std::int64_t palettes) {
    velmora::BodyExportResult result;
    result.Outcome = outcome;
    result.Progress.FramesDone = frames;
    result.Progress.FramesTotal = total;
    result.PalettesWritten = palettes;
    return result;
}

TEST(ExportStatus, OneBodySaysWhatItWroteOrLeft) {
    struct Case {
        ExportOutcome Outcome;
        ExportKind Kind;
        std::int64_t Frames, Total, Palettes;
        const char* Expected;
    };
    // The total is told only after a cancel: the failed row also has 3 of 10 frames, yet its text
    // gives the 3 alone. A count of 0 takes the plural.
    const Case cases[] = {
        {ExportOutcome::Done, ExportKind::MulPatcher, 860, 860, 110, "Exported 860 pictures, 110 palettes and liste.txt to"},
        {ExportOutcome::Done, ExportKind::MulPatcher, 1, 1, 1, "Exported 1 picture, 1 palette and liste.txt to"},
        {ExportOutcome::Done, ExportKind::PlainBmp, 5, 5, 0, "Exported 5 pictures to"},
        {ExportOutcome::Cancelled, ExportKind::MulPatcher, 2, 10, 1,
         "Export cancelled: 2 pictures and 1 palette of 10 pictures written (no liste.txt) in"},
        {ExportOutcome::Cancelled, ExportKind::PlainBmp, 0, 10, 0, "Export cancelled: 0 pictures of 10 pictures written (no liste.txt) in"},
        {ExportOutcome::Failed, ExportKind::MulPatcher, 3, 10, 1, "Export failed after 3 pictures and 1 palette in"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BodyExportStatus(BodyResult(c.Outcome, c.Frames, c.Total, c.Palettes), c.Kind).toStdString(), c.Expected);
}

TEST(ExportStatus, SeveralBodiesCountTheirListsAndWhatFailed) {
    struct Case {
        std::size_t Failed, Cancelled, Lists, Bodies;
        ExportKind Kind;
        const char* Expected;
    };
    // The number of bodies appears once one of them failed or was cancelled; a complete export
    // leaves it out. A single list is named without a number, even when it is 1 of 3 bodies.
    const Case cases[] = {
        {0, 0, 3, 3, ExportKind::MulPatcher, "Exported 40 pictures, 6 palettes and 3 liste.txt files to"},
        {0, 0, 1, 1, ExportKind::MulPatcher, "Exported 40 pictures, 6 palettes and liste.txt to"},
        {0, 0, 0, 2, ExportKind::PlainBmp, "Exported 40 pictures to"},
        {1, 0, 2, 3, ExportKind::MulPatcher, "Exported 40 pictures, 6 palettes and 2 liste.txt files of 3 bodies; 1 failed (see the log) in"},
        {0, 2, 1, 3, ExportKind::MulPatcher,
         "Export cancelled: 40 pictures, 6 palettes and liste.txt of 3 bodies written (bodies not finished have no liste.txt) in"},
        {0, 1, 0, 1, ExportKind::PlainBmp, "Export cancelled: 40 pictures of 1 body written (bodies not finished have no liste.txt) in"},
    };
    for (const Case& c : cases) {
        BodiesExportOutcome outcome;
        outcome.Summary.Failed = c.Failed;
        // Summary.Cancelled holds an error, not a count, so the 2 and the 1 of the table only
        // decide that it is set.
        if (c.Cancelled > 0) outcome.Summary.Cancelled = velmora::CancelledError("Export cancelled.");
        outcome.ListsWritten = c.Lists;
        outcome.Bodies = c.Bodies;
        // The same in every row, PlainBmp included: there the 6 palettes must stay out of the text
        // because of the kind, not because the count is zero.
        outcome.Pictures = 40;
        outcome.Palettes = 6;
        EXPECT_EQ(BodiesExportStatus(outcome, c.Kind).toStdString(), c.Expected);
    }
}

}  // namespace
