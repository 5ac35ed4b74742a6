// The bins of the pallet and the parts of the bin-sorting mode.
#include "unloadlayout/core/qvtparts.h"

#include <string>

Bin::Bin(const Point& c, int n) : centre(c), number(std::to_string(n)) {}

Bin::~Bin() = default;

BinList::BinList() = default;

BinList::~BinList() = default;

void BinList::ClearTaken() {
    for (const auto& bin : bins_)
        bin->taken = false;
}

Bin* BinList::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return bins_[static_cast<std::size_t>(index)].get();
}

QvtPart::QvtPart() : reference_(std::make_unique<StructureReference>()) {}

QvtPart::~QvtPart() {
    // The structure belongs to the program geometry: the reference lets go of it first.
    reference_->SetStructure(nullptr);
}

void QvtPart::SetReferenceStructure(Structure* structure) {
    reference_->SetStructure(structure);
}
