// Stand-in of the library's forming-tool list of a drawing: it reads no drawing.
#include "outside/autocamlib/autocamlib.h"

namespace {

FormingToolListSource& formingToolListSource() {
    static FormingToolListSource installed = nullptr;
    return installed;
}

} // namespace

int GetFormingToolNameAngList(FormingToolList* list) {
    if (formingToolListSource())
        return formingToolListSource()(list);
    if (list)
        list->tools.clear();
    return 0;
}

FormingToolListSource SetFormingToolListSource(FormingToolListSource source) {
    FormingToolListSource previous = formingToolListSource();
    formingToolListSource() = source;
    return previous;
}
