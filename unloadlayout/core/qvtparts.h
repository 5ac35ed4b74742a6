// The records of the bin-sorting unloader: one bin of the pallet, the pallet's bins in the order
// of the bin file, and a part as this mode builds it with its last-hit point.
#pragma once

#include "geometry/elements.h"
#include "unloadlayout/core/layoutitems.h"

#include <memory>
#include <string>
#include <vector>

// One bin of the pallet: its centre in world units and its number text (its 1-based line in the
// bin file), which the canvas writes at the centre and a placement reads back as the bin number.
class Bin {
  public:
    Bin(const Point& centre, int number);
    virtual ~Bin();

    bool taken = false; // a placed part sits on the bin
    Point centre;
    std::string number;
};

// The pallet's bins in file order; the list owns them (bin n is the n-th, from 1).
class BinList {
  public:
    BinList();
    BinList(const BinList&) = delete;
    BinList& operator=(const BinList&) = delete;
    virtual ~BinList();

    void Append(Bin* bin) { bins_.emplace_back(bin); }
    // Every bin free again; centres and numbers stay.
    void ClearTaken();
    int GetCount() const { return static_cast<int>(bins_.size()); }
    // The bin at a 0-based index; null outside the list.
    Bin* GetAt(int index) const;
    const std::vector<std::unique_ptr<Bin>>& GetBins() const { return bins_; }

  private:
    std::vector<std::unique_ptr<Bin>> bins_;
};

// A part of the bin-sorting mode: the common part record, its last-hit point (relative to the
// part's lower-left corner: its structure is moved so that its box starts at the origin) and the
// placement reference to the structure of its last-hit block (none for a part whose program ends
// with a laser cut). The block's structure belongs to the program geometry, not to the part.
class QvtPart : public Ul_Part {
  public:
    QvtPart();
    ~QvtPart() override;

    void SetReferenceStructure(Structure* structure);
    StructureReference* GetReference() const { return reference_.get(); }

    Point lastHit;

  private:
    std::unique_ptr<StructureReference> reference_;
};
