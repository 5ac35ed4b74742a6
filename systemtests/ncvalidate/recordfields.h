// Every field the interpreter records for a cut, a shape and a hit, and what the comparison of two
// programs (the round trip's and ncvalidate's) makes of it: compared, as what, or left out, and
// why. The command record and each parameter layout of commandrecord.h, and the tool state the
// record and hit hooks give (primnode.h). A field the interpreter's records gain is neither until
// it stands here: RecordFieldsTest reads the layouts from the headers and fails for it.
#pragma once

#include "ncshape/core/primnode.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ncvalidate {

enum class FieldUse { Compared, LeftOut };

struct RecordLayout {
    const char* name;    // the struct, as its header names it
    const char* header;  // the header that declares it, from the source root
    const char* classes; // the record classes that use it
    std::size_t size;
    std::size_t align;
};

struct RecordField {
    const char* layout;
    const char* field;
    std::size_t offset;
    std::size_t size;
    std::size_t align;
    FieldUse use;
    const char* what; // compared: what it is compared as; left out: why
};

const std::vector<RecordLayout>& RecordLayouts();
const std::vector<RecordField>& RecordFields();

// The tool two hits are punched with is one tool: every field of the tool state the list
// compares (its turn is the hit's own, compared with the hit).
bool SameToolState(const ToolState& a, const ToolState& b);

} // namespace ncvalidate
