// The routine FnPlace exports by name for the libraries it loads: the data library's error report.
// The data library is linked with hidden symbols, so the program exports its own entry point.
// This file is compiled alone, never in a unity batch: in one batch with the data library's
// declaration of NsReportError, the call of reporterror.cpp would bind to this export itself.
#include "platform/nstexport.h"

int fnplace_report_error(int code, int value);

extern "C" NST_EXPORT int NsReportError(int code, int value) {
    return fnplace_report_error(code, value);
}
