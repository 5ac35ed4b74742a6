// Sets the fields of the data library's fixed-layout records by name, for the readable sources of
// the sample installation: the nesting configuration NSTSETUP.DAT, the free-shape configuration
// FNCONF.DAT and the machine record. The offsets come from the records themselves.
#pragma once

#include "datalib/nsdata.h"
#include "datalib/nsmachinerecords.h"
#include "samples/src/sourcetext.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sample {

// How a field takes a value.
enum class FieldType {
    Int,      // a little-endian signed integer of its size (a number, or a character for one byte)
    Char,     // one character 'c' (or a number)
    Text,     // NUL-terminated text
    FullText, // text that may fill every byte of the field
};

struct FieldSpec {
    const char* name;
    std::size_t offset;
    std::size_t size;  // of one element
    std::size_t count; // elements of an array field (1 for others)
    FieldType type;
};

// The named fields of each record. FNCONF's second copies are not in the table: they are written
// from the first copies (fixtures::copyFnConfSecondCopies).
const std::vector<FieldSpec>& setupFields();
const std::vector<FieldSpec>& fnConfFields();
const std::vector<FieldSpec>& machineFields();

// Sets "<name>" or "<name>[i]" or "<name>[i-j]" of a record of `recordSize` bytes to `value`.
// False with `error` for an unknown field, an index outside the array, a value of the wrong kind
// or one that does not fit.
bool assignField(unsigned char* record, std::size_t recordSize, const std::vector<FieldSpec>& table,
                 const std::string& key, const Value& value, std::string& error);

// Applies every assignment of a source to a record; false with the first error ("file:line: ...").
template <class R>
bool applySource(R& record, const std::vector<FieldSpec>& table,
                 const std::vector<SourceLine>& lines, const std::string& path, std::string& error);

} // namespace sample
