// The document of the last-hit program (CPartReleaseDoc): a part program run through the
// interpreter twice, once for the outline of the punched part (the part must be cut free), once
// for the geometry records the operator picks from and the parts the hits belong to; the hits the
// operator assigns and takes back; "Clear window"; the save with the last-hit rewrite and the
// companion files, and the merge of the angle work files.
//
// Coordinates are in the interpreted geometry's unit (inch, or centimetres for a metric program).
#pragma once

#include "lastpunch/model/part.h"
#include "lastpunch/rewrite/gcodegeo.h"

#include <memory>
#include <string>
#include <vector>

class NcShapeLib;
class StructureLibrary;
class Structure;

class CPartReleaseDoc {
  public:
    // Sets the Boolean grid value to 0.000001 for the whole run.
    CPartReleaseDoc();
    CPartReleaseDoc(const CPartReleaseDoc&) = delete;
    CPartReleaseDoc& operator=(const CPartReleaseDoc&) = delete;
    virtual ~CPartReleaseDoc();

    // ---- opening (the platform's open: the document path set, the recent list told) ----

    // OnOpenDocument, then on success the document path, the modified flag cleared and the path
    // handed to the recent-file list (`addRecent`, may be null). False: the document keeps what
    // the failed load left.
    bool OpenDocument(const std::string& path, void (*addRecent)(const std::string&) = nullptr);
    bool OnOpenDocument(const std::string& path);
    // 1, or -1 when the interpreter refuses the program, the outline cannot be built, the part is
    // not cut free (a tab: foundTab 1) or the union gives nothing usable.
    int AnalyzePartOutline(const std::string& path);
    // 1 loaded, 0 a geometry error or nothing to merge, -1 the interpreter refused the file.
    int LoadHitGeometry(const std::string& path);
    // 0, or -1 when a shape's primitives do not join ("No connectivity").
    int BuildGeoList(const NcShapeLib& interpreter, GcdGeoList& geoList);
    // One shape's primitives as an element; null when they do not join.
    static Element* MakeElement(const GCodePrims& shape, bool isLaser);
    // The part of the list's first element: 1 made (the element taken off the list), 0 none.
    int MakePart(ElementList& list, int metric);

    Element* FindElementAt(double x, double y) const;
    // The records (with parts: the cut ones with a white brush, then the punched ones with the
    // view's punch pen; without: all as they are) and every part's hits.
    void DrawDocument(DoubleDC* dc, LastHitView* view) const;

    // ---- assignment ----
    void AssignReleaseHit(Element* element);
    void AssignCornerHit(Element* element);
    // Takes the last hit of the list of the view's mode (last-hit mode: the last hits, corner-hit
    // mode: the corner hits) back; the element, null when nothing was taken.
    Element* UndoAssignment(unsigned modeBits);

    // ---- clearing and saving ----
    // "Clear window"; false when the operator cancelled the question.
    bool OnClearWindow();
    void ClearForOpen();
    bool SaveAsWithPrompt(const std::string& name, bool replace);
    bool DoSave(const std::string& name, bool replace);
    bool OnSaveDocument(const std::string& path);
    static bool CopyToolFile(const std::string& source, const std::string& target);
    static void CopyIfExists(const std::string& source, const std::string& target);
    // Save and Save As.
    void OnFileSaveAs();
    // Before the window closes; false keeps it open.
    bool CanCloseFrame();

    // ---- enabling ----
    bool CanClearOrZoom() const { return !m_pGeoList->IsEmpty(); }
    bool CanSave() const { return m_pParts->GetCount() > 0; }
    static bool CanRotate();

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified) { modified_ = modified; }
    const std::string& GetPathName() const { return path_; }
    void SetPathName(const std::string& path) { path_ = path; }
    const std::string& GetTitle() const { return title_; }

    const std::vector<Element*>& GetReleaseHits() const { return m_releaseHits; }
    const std::vector<Element*>& GetCornerHits() const { return m_cornerHits; }
    const std::vector<std::string>& GetBlockTexts() const { return m_blockTexts; }
    PartList& GetParts() const { return *m_pParts; }
    GcdGeoList& GetGeoList() const { return *m_pGeoList; }

    // The recent-file list's entry point of the save (set by the application).
    void (*addRecent)(const std::string&) = nullptr;

  private:
    int BuildPartStructures(NcShapeLib& lib, StructureLibrary& library, Structure& part);
    bool FindPartOutline(StructureLibrary& library, Structure& part);
    void SetTitle(const std::string& title);

    bool modified_ = false;
    std::string path_;
    std::string title_;
    std::vector<Element*> m_releaseHits;
    std::vector<Element*> m_cornerHits;
    std::vector<std::string> m_blockTexts;
    std::unique_ptr<PartList> m_pParts;
    std::unique_ptr<GcdGeoList> m_pGeoList;
};

// The document of the process (set by the application).
CPartReleaseDoc* CurrentDocument();
void SetCurrentDocument(CPartReleaseDoc* doc);
