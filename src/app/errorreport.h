// One kind of failure for the window to tell: the exception being handled becomes the
// velmora::Error the window reports (the core's Errors as they are, anything else with
// its own text), and MainWindow::ReportError tells it in the error box and where asked
// in the status bar and the log.
#pragma once

#include "core/base/error.h"

// Call only inside a catch block.
velmora::Error CaughtError();

// Where a failure is told besides the error box.
struct ErrorAlsoShown {
    bool Status = false;
    bool Log = false;
};
