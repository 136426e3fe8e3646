# Precompiled headers for the targets whose every source parses the same large headers:
# the test binaries (GoogleTest), the window and its tests (Qt Widgets).
# Off by default: a compiler cache does not keep compilations that use a precompiled
# header, so a day-to-day build with ccache is better off without them; a build made once
# and thrown away (scripts/test.sh) turns them on. Included at the end of the top-level
# CMakeLists.txt, when every target exists; a target that is not built is passed over.
option(VELMORA_PRECOMPILED_HEADERS "Precompile GoogleTest's, Qt's and the standard library's headers for the targets that use them" OFF)
if(NOT VELMORA_PRECOMPILED_HEADERS)
  return()
endif()

set(velmora_pch_std <algorithm> <cstdint> <filesystem> <functional> <map> <memory> <optional> <string> <vector>)
set(velmora_pch_qt <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)

foreach(target IN ITEMS velmora_core_tests velmora_cli_tests velmora_crasher_tests)
  if(TARGET ${target})
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${velmora_pch_std})
  endif()
endforeach()
if(TARGET velmora_window)
  target_precompile_headers(velmora_window PRIVATE ${velmora_pch_std} ${velmora_pch_qt})
endif()
if(TARGET velmora_app_tests)
  target_precompile_headers(velmora_app_tests PRIVATE <gtest/gtest.h> ${velmora_pch_std} ${velmora_pch_qt} <QtTest/QtTest>)
endif()
