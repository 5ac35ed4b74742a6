// The data library's error report behind the exported NsReportError of FnPlace.
#include "datalib/nsdata.h"

int fnplace_report_error(int code, int value) {
    return NsReportError(code, value);
}
