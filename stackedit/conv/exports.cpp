// The exports of StackConv: each call runs one conversion and lets no exception out.
#include "stackedit/conv/stackconv.h"

#include "stackedit/conv/convfiles.h"

#include "platform/nstnotice/nstnotice.h"

#include <exception>

namespace {

// Runs `call` and passes its answer on. An exception becomes one message, `what` followed by the
// exception's own text, or by a fixed text when it is no std::exception, and the answer is then 0.
template <class F> int stackConvCall(const char* what, F&& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        disp_error((std::string(what) + " - " + e.what()).c_str());
    } catch (...) {
        disp_error((std::string(what) + " - unexpected failure").c_str());
    }
    return 0;
}

} // namespace

extern "C" {

int StackConv_SY2ToRvane(const char* sy2Path, int inchFlag, int sy2Type) {
    return stackConvCall("SY2toRvane", [&] {
        // A null path becomes the empty text here, so the conversions can use the pointer as a
        // string.
        return stackconv::Sy2ToRvane(sy2Path ? sy2Path : "", inchFlag, sy2Type);
    });
}

int StackConv_RvaneToSY2(const char* sy2Path, int /*unused*/) {
    return stackConvCall("SY2toRvane",
                         [&] { return stackconv::RvaneToSy2(sy2Path ? sy2Path : ""); });
}

int StackConv_MakeOtherStackRect(const char* listPath, int create, int sy2Type) {
    return stackConvCall("MakeOtherStackRect", [&] {
        return stackconv::MakeOtherStackRect(listPath ? listPath : "", create, sy2Type);
    });
}
}
