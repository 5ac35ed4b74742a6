// The document of the part-remover modes (KZ, KZ with the forced last hit) and of the JRW stacking
// cell: its part records, opening a layout (machine parameters, the parts built from their
// programs, the existing layout applied), adding and removing placed pieces, the reject file and
// the rotation table of the nested angles.
#pragma once

#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/machineparams.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// A part of the part-remover and stacking-cell modes: the common part record with a reference to
// the structure of its program's last-hit block (which the part's program geometry owns).
class JrwPart : public Ul_Part {
  public:
    JrwPart();
    ~JrwPart() override;

    // Points the last-hit reference at the structure (not owned; null points it at nothing).
    void SetReferenceStructure(Structure* structure);
    const StructureReference& GetReferenceStructure() const { return *lastHit_; }

    // How many pieces fit in one stack of that height: the height divided by the product of the
    // thickness factor and the thickness (formed in single precision), truncated. A part of
    // thickness or factor 0 has no finite capacity: kUnlimitedStack, so that one stack takes
    // every piece still to place.
    int StackCapacity(double maxStackHeight) const;
    static constexpr int kUnlimitedStack = 0x7fffffff;

  private:
    std::unique_ptr<StructureReference> lastHit_;
};

class JrwDoc : public CTrayRizeroDoc {
  public:
    // The most items a layout holds.
    static constexpr int kMaxLayoutItems = 2400;

    // Loads the rotation table (UL_PartsAngleList.dat of FMS_TEMP) unless the run edits an SY2
    // file.
    JrwDoc();
    ~JrwDoc() override;

    // Paths, the parts list, the machine parameters, the part records by mode, the existing
    // layout's pieces counted; false after the message that says why (40002 when no part could
    // be built).
    bool OnOpenDocument(const std::string& path) override;
    // Every part has a placed piece (also for no part).
    bool AllPartsPlaced() override;
    // The parts whose placed count is not their quantity; 0, or -1 when the file cannot be made.
    int WriteRejectFile() override;
    // Takes the item out and gives its pieces back to its part (a stack's count in the JRW mode,
    // one piece else); false when it is not listed. The caller deletes the item.
    bool RemoveLayoutItem(Layout* item) override;
    // The selected program, then the selected part's last-hit block with the driver's own pen.
    void DrawSelection(DoubleDC& driver) override;
    bool HasRotationTable() const override { return !rotation_.empty(); }
    // The rotation table's count for the part (names compared without regard to case) at the
    // angle (0, 90, 180, 270); 0 when the table has no such part.
    int AngleAllowed(const std::string& name, int angle) override;

    // The part records of the KZ modes: the piece each program cuts free around its last hit.
    // False when the opening is to fail (a refused piece ends the build at once).
    bool BuildKzParts(const std::vector<PartsListRecord>& records);
    // The part records of the JRW mode: each program's sheet less its outlines. False when the
    // "Continue" question was answered No.
    bool BuildJrwParts(const std::vector<PartsListRecord>& records);
    // Places one item of the part: a stack (JRW mode) or one piece, no more than are still to
    // place; false when nothing was placed ("Sorry!! \nNo More Added. " at 2400 items).
    bool PlaceParts(int partIndex);
    // Whether a placed item belongs to a part of that base name (without regard to case) and
    // rotation angle.
    bool IsVariantPlaced(const std::string& baseName, int angle) const;
    // The selected part; null when none is selected.
    JrwPart* SelectedPart() const;
    JrwPart* GetJrwPart(int index) const;

    const MachineParameters& GetMachineParameters() const { return parameters_; }
    void SetMachineParameters(const MachineParameters& parameters);

  private:
    struct RotationEntry {
        std::string name;
        std::array<int, 10> values{};
    };
    void LoadRotationTable();

    MachineParameters parameters_;
    std::vector<RotationEntry> rotation_;
};
