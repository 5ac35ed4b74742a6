// The Material Select dialog without its window: the table of the stock's distinct materials
// and thicknesses behind its list, and the texts OK gives for a line. The dialog (139) and
// RunMaterialSelectDialog live with the window host (workbench/app/selectdlgs.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

constexpr int kMaterialSlots = 1024;

class MaterialTable {
  public:
    // Fills the table from the stock material list (ListStockMaterials, in file order) and hands
    // each display line to `addLine`; the number of lines.
    int Fill(const std::function<void(const std::string& line)>& addLine);
    // The stock list's callback: the material and thickness go into the next slot. Filling the
    // last slot shows "Internal Error\nAddMaterialListBox"; entries after it are not taken (false),
    // so that every line listed keeps its own slot.
    bool AddMaterialListEntry(const std::string& material, double thickness);
    int count() const { return static_cast<int>(slots_.size()); }
    // OK on line `index`: its material and "%.3f" of its thickness; false with both empty for no
    // line (-1, Cancel) or one outside the table.
    bool Choice(int index, std::string& material, std::string& thickness) const;

  private:
    struct Slot {
        std::string material;
        double thickness = 0.0;
    };
    std::vector<Slot> slots_;
    bool full_ = false;
};

// The list's tab stops in dialog units and the heading above it.
std::vector<int> MaterialListTabStops();
extern const char* const kMaterialListHeading;
