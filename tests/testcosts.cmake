# Read by ctest after the discovered tests: the tests that take longest (each exports whole
# libraries), so that `ctest -j` starts them first instead of leaving one to run alone at the
# end. Only a fresh build uses these; once ctest has timed a run it orders by its own figures.
# A name that is no longer a test is ignored.
foreach(slow IN ITEMS
        CliStop.PeakMemoryIsAFewPicturesOrPiecesWhateverTheInputHolds
        velmora_app_tests
        LibraryExportBudgetTest.BodiesTogetherHoldNoMoreThanTheBudgetAllows
        CliStop.ASignalAtAnyMomentLeavesOnlyFinishedFilesAndSaysSo
        CliExportAll.EveryBodyAsExportWritesItInBodyOrder
        CliExportAll.AFailingBodyStopsOnlyItself
        CliDemo.TwoRunsWriteTheSameCompleteLibrary
        CliUop.UnpackOfPackGivesTheFilesBack
        CliUop.ArchivesAndTheirExtractedTwinGiveTheSameOutput
        CliExportAll.MistakesInTheCallWriteNothing
        CliUop.MistakesAndDamageAreReportedWithTheirCause
        CliRobustness.PeakMemoryStaysNearTheInputAndTheBitmaps
        CliRobustness.PeakMemoryOfExportsAndPatchesStaysAtOneAction
        ActionBin.DemoActionsComeBackAsTheyWereInEveryBlendMode
        BodyExportTest.MonsterBodyOfTwentyTwoFullActions
        CliExport.WritesWhatTheCoreWritesAndPrintsItsLog
        CliRobustness.ARenderKilledWhileWritingLeavesNoTruncatedPicture
        CliDemoRefusals.LinksOutOfTheFolderAreRefused)
  set_tests_properties(${slow} PROPERTIES COST 1000)
endforeach()
