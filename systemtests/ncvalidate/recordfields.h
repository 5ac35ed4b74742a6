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

// What the comparison makes of the records of a class, in a section of the program: each once at
// its place (compared), where it leads (a move of the laser head's section: one the part does not
// make is a fault, one it makes may be left out), or nothing (left out, with the reason the
// controller's result does not depend on it). A record of a class compared or followed so is
// compared in the fields of its layouts the list compares.
enum class RecordUse { Compared, WhereItLeads, LeftOut };
enum class Section { Any, Punched, LaserHead };

struct RecordClass {
    const char* classes; // the record classes, as commandrecord.h numbers them
    Section section;     // the laser head's section: the record names no punch tool (-2)
    RecordUse use;
    const char* what;
};

const std::vector<RecordClass>& RecordClasses();
// The entry of a record's class in its section; null for a class the list does not place.
const RecordClass* RecordClassOf(int cls, bool laserHead);

// The tool two hits are punched with is one tool: every field of the tool state the list
// compares (its turn is the hit's own, compared with the hit).
bool SameToolState(const ToolState& a, const ToolState& b);

} // namespace ncvalidate
