// The material table of the Material Select dialog.
#include "workbench/entry/materialselect.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/partsfiles.h"

const char* const kMaterialListHeading = "No.  Material   Thickness";

std::vector<int> MaterialListTabStops() {
    return {14, 46};
}

int MaterialTable::Fill(const std::function<void(const std::string& line)>& addLine) {
    slots_.clear();
    full_ = false;
    ListStockMaterials([&](const std::string& line, const std::string& material, double thickness) {
        if (AddMaterialListEntry(material, thickness) && addLine)
            addLine(line);
    });
    return count();
}

bool MaterialTable::AddMaterialListEntry(const std::string& material, double thickness) {
    // The table once started again from its first slot, so that a line named another line's
    // material; now it keeps the lines it has.
    if (full_)
        return false;
    slots_.push_back(Slot{material.substr(0, 32), thickness});
    if (count() >= kMaterialSlots) {
        entry::message("Internal Error\nAddMaterialListBox");
        full_ = true;
    }
    return true;
}

bool MaterialTable::Choice(int index, std::string& material, std::string& thickness) const {
    material.clear();
    thickness.clear();
    if (index < 0 || index >= count())
        return false;
    const Slot& slot = slots_[static_cast<std::size_t>(index)];
    material = slot.material;
    thickness = entry::formatC("%.3f", slot.thickness);
    return true;
}
