// The document of the bin-sorting unloader mode: the pallet's bins from the bin parameter file,
// one part per outline of every part program that carries a last-hit mark (or ends with a laser
// cut), the parts put on the bins so that their last-hit points stand above the bin centres, the
// bins' taken state, and the reject file of the parts placed nowhere. The layout file (a bin
// number a placed part) is the base document's.
#pragma once

#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/qvtparts.h"

#include <memory>
#include <string>
#include <vector>

class NcShapeLib;

// How far above its bin's centre a placed part's last-hit point stands, in world units. The same
// number serves inch and centimetre (190 mm and 74.8 mm): the unloader reads the positions as
// they are written, so the value stays.
constexpr double kBinLastHitOffset = 7.480314960629921;

// The last point of a program that ends with a laser cut: the end of the first line or arc of a
// shape whose start lies on the outline (its point test), in block order; with no such start the
// point (0, 0). The last block looked at (the one found, else the last block with shapes) must be
// a laser cut, else 0. The y is moved as the unloader expects it: + 25.4 in inch, (10 y + 254) x
// 0.01 in metric (kept as the unloader reads it). 1 with the point.
int LaserEndLastPoint(Element& outline, const NcShapeLib& interpreter, Point& point);

class QvtDoc : public CTrayRizeroDoc {
  public:
    QvtDoc();
    ~QvtDoc() override;

    // Paths, the bin file, the parts list, one part per marked outline of each program (one
    // interpreter for all), the existing layout with its bins taken, part 0 selected. False after
    // the message that says why (none for a short bin line).
    bool OnOpenDocument(const std::string& path) override;
    // The parts placed nowhere; 0, or -1 when the file cannot be made.
    int WriteRejectFile() override;
    // The selected program, then the selected part's last-hit block with the driver's own pen.
    void DrawSelection(DoubleDC& driver) override;
    // Puts the part on the first free bin (not the count: one piece a bin); false when the part
    // is placed as often as its quantity or every bin is taken. The caller counts the piece.
    bool AddLayoutItem(int partIndex, int count) override;
    // Takes the item out, gives its piece back and frees its bin; false when it is not listed.
    bool RemoveLayoutItem(Layout* item) override;
    // Where the item's bin centre lies from the left edge (ox) and down from the top edge (oy) of
    // its placed box; false when its bin does not exist.
    virtual bool GetDragOffset(const Layout& item, double& ox, double& oy) const;

    // The pallet size and the bin centres (metric files in millimetres): 0, or -1 after the
    // message that says why (none for a bin line of fewer than three fields).
    int ReadBinFile(const std::string& path);
    // Bin n (from 1); null outside the list.
    Bin* GetBin(int n) const;
    BinList& GetBins() { return *bins_; }
    const BinList& GetBins() const { return *bins_; }
    // The taken flags from the placed items (bin numbers that name no bin are passed over).
    void MarkTakenBins();
    // Where the part's lower-left corner goes on a bin of that centre: its last-hit point lands
    // kBinLastHitOffset above the centre.
    static Point BinPlacement(const QvtPart& part, const Point& centre);
    // Moves a placed item to the bin (its old bin freed, the views told with 58); the caller marks
    // the new bin taken.
    void AssignBin(Layout& item, const Bin& bin);

    // The parts of one interpreted program (punch programs by their marked blocks, programs that
    // end with a laser cut by their first outline). `outlines` is the simulated program; the
    // program geometry goes to the document with the parts, or is freed.
    void BuildPunchParts(NcShapeLib& interpreter, std::unique_ptr<StructureLibrary> library,
                         Structure& outlines, const PartsListRecord& record);
    void BuildLaserEndParts(NcShapeLib& interpreter, std::unique_ptr<StructureLibrary> library,
                            Structure& outlines, const PartsListRecord& record);

    QvtPart* GetQvtPart(int index) const;

  private:
    void BuildParts(bool laserEnd, NcShapeLib& interpreter,
                    std::unique_ptr<StructureLibrary> library, Structure& outlines,
                    const PartsListRecord& record);

    std::unique_ptr<BinList> bins_;
};
