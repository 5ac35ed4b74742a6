// A fresh program opened at an angle (the four work files made by the real rotation), a hit
// assigned as the canvas assigns it, the save with its merge and companion files, the questions
// of the save and of the close, Undo and "Clear window".
#include "lastpunch/tests/prfixture.h"

#include "datalib/nsmachine.h"
#include "lastpunch/tests/interpretedrecords.h"
#include "ncshape/ncshapelib.h"
#include "testsupport/golden.h"

#include <algorithm>

namespace {

using prtest::kInp;
using prtest::kLinkE;
namespace golden = testsupport::golden;

class PartReleaseDocSave : public prtest::PartReleaseTest {
  protected:
    // The hits of a program in millimetres, sorted.
    std::vector<Point> hitsOf(const std::string& program) {
        NcShapeLib interpreter;
        EXPECT_EQ(interpreter.AnalyzeGCode(program.c_str()), 1) << program;
        return lasthittest::PunchedHits(interpreter, interpreter.metric ? 10 : 1);
    }

    // The record element of a hit at (x, y) (model unit) of a block of the pattern type.
    Element* hitAt(int patternType, double x, double y, PunchGeo** record = nullptr) {
        for (const auto& r : app->GetDocument().GetGeoList().GetRecords()) {
            auto* punch = dynamic_cast<PunchGeo*>(r.get());
            if (punch == nullptr || punch->GetPatternType() != patternType)
                continue;
            for (int k = 0; k < punch->GetHitPointCount(); ++k) {
                Point p;
                punch->GetHitPoint(k, p);
                if (std::abs(p.GetX() - x) < 1e-6 && std::abs(p.GetY() - y) < 1e-6) {
                    if (record)
                        *record = punch;
                    return punch->GetElement(k);
                }
            }
        }
        ADD_FAILURE() << "no hit at " << x << ", " << y;
        return nullptr;
    }

    // What the canvas does when the operator moves over a hit in "Assign last hit" mode and
    // clicks it: the arm placed at the hit, the hit assigned, the offsets and the cup masks.
    void clickLastHit(Element* element, PunchGeo* record) {
        ProcessState& st = CurrentProcessState();
        CPartReleaseDoc& doc = app->GetDocument();
        view.modeBits = kModeLastHit;
        Part* part = doc.GetParts().FindPart(element);
        ASSERT_NE(part, nullptr);
        Point hit;
        ASSERT_TRUE(record->FindHitPoint(element, hit));
        ASSERT_NE(host.cups, nullptr);
        host.cups->PlaceAt(hit, &view, part, record->GetTool() ? record->GetTool()->station : 0);
        doc.AssignReleaseHit(element);
        st.releaseHitLocked = true;
        const Point centre = element->GetBoundingBox()->GetCentre();
        st.releaseHitOffsetX = centre.GetX() - st.partOrigin.GetX() + 0.0001;
        st.releaseHitOffsetY = centre.GetY() - st.partOrigin.GetY() + 0.0001;
        host.cups->GetCupMasks(st.cupMaskA, st.cupMaskB);
    }

    // The lines of one section of a sectioned program (its marker line left out).
    static std::string sectionOf(const std::string& program, int index) {
        const std::size_t from = program.find(AngleMarker(index));
        if (from == std::string::npos)
            return "";
        const std::size_t start = program.find('\n', from) + 1;
        const std::size_t end =
            index == 4 ? std::string::npos : program.find(AngleMarker(index + 1));
        return program.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
};

TEST_F(PartReleaseDocSave, AFreshProgramGetsItsFourAnglesTurnedAboutItsBox) {
    startAs(5);
    host.angles = {2};
    ASSERT_EQ(app->OpenDocumentFile(kLinkE), &app->GetDocument())
        << ::testing::PrintToString(shown());
    const ProcessState& st = CurrentProcessState();
    EXPECT_TRUE(st.angleMode);
    EXPECT_EQ(st.angleIndex, 2);
    EXPECT_EQ(st.programPath, kLinkE);
    EXPECT_EQ(app->GetDocument().GetPathName(), work(2));
    ASSERT_FALSE(host.titles.empty());
    EXPECT_EQ(host.titles.back(), "Last Hit Assignment: C:\\KTV9R\\INP\\LINK-E.GCD (90)");
    EXPECT_EQ(CurrentRecentFiles().GetEntries(), std::vector<std::string>{kLinkE});
    EXPECT_EQ(text(work(1)), "\n" + text(kLinkE));

    const std::vector<Point> source = hitsOf(kLinkE);
    const Point lo = st.programMin, hi = st.programMax;
    for (int k = 2; k <= 4; ++k) {
        std::vector<Point> expected;
        for (const Point& p : source) {
            const double x = p.GetX(), y = p.GetY();
            if (k == 2)
                expected.emplace_back(-y + hi.GetY(), x - lo.GetX());
            else if (k == 3)
                expected.emplace_back(-x + hi.GetX(), -y + hi.GetY());
            else
                expected.emplace_back(y - lo.GetY(), -x + hi.GetX());
        }
        std::sort(expected.begin(), expected.end(), [](const Point& a, const Point& b) {
            return a.GetX() != b.GetX() ? a.GetX() < b.GetX() : a.GetY() < b.GetY();
        });
        const std::vector<Point> turned = hitsOf(work(k));
        ASSERT_EQ(turned.size(), expected.size()) << k;
        for (std::size_t i = 0; i < turned.size(); ++i) {
            EXPECT_NEAR(turned[i].GetX(), expected[i].GetX(), 0.01) << k << " hit " << i;
            EXPECT_NEAR(turned[i].GetY(), expected[i].GetY(), 0.01) << k << " hit " << i;
        }
    }
    EXPECT_TRUE(sink->records().empty()) << ::testing::PrintToString(shown());
}

TEST_F(PartReleaseDocSave, TheAssignedLastHitIsWrittenIntoItsAngleAndMergedIntoTheChosenFile) {
    startAs(5);
    host.angles = {1};
    ASSERT_EQ(app->OpenDocumentFile(kLinkE), &app->GetDocument())
        << ::testing::PrintToString(shown());
    PunchGeo* record = nullptr;
    // The third hole of the G28 row (model unit: centimetres).
    Element* hole = hitAt(kPitchPatternBlock, 14.0, 4.0, &record);
    ASSERT_NE(hole, nullptr);
    clickLastHit(hole, record);
    EXPECT_TRUE(app->GetDocument().IsModified());

    const std::string out = "C:\\KTV9R\\OUT\\LINK-E.GCD";
    host.files = {out};
    sink->clear();
    // Every cup of the arm stands over a hole of the row: none is active.
    EXPECT_EQ(CurrentProcessState().cupMaskA, 0u);
    sink->script(notice::kIdYes);
    app->GetDocument().OnFileSaveAs();
    EXPECT_EQ(shown(),
              std::vector<std::string>{"None of the suction cups with vacuum sensors - A1, "
                                       "A2, A3, A4 - is activated. \nDo you want to "
                                       "continue and save? "});
    const ProcessState& st = CurrentProcessState();
    EXPECT_EQ(st.programPath, "C:\\KTV9R\\OUT\\LINK-E.gcd");
    EXPECT_EQ(app->GetDocument().GetPathName(), work(1));
    EXPECT_FALSE(app->GetDocument().IsModified());
    EXPECT_EQ(host.titles.back(), "Last Hit Assignment: C:\\KTV9R\\OUT\\LINK-E.gcd (0)");

    const std::string saved = text(out);
    EXPECT_TRUE(ReadKzAngleSections(out));
    const std::string zero = sectionOf(saved, 1);
    const auto cases =
        golden::cases(NST_SOURCE_DIR "/lastpunch/tests/golden-save", {"expected.gcd"});
    ASSERT_EQ(cases.size(), 1u);
    ASSERT_TRUE(golden::complete(cases[0]));
    EXPECT_TRUE(golden::matches(cases[0], "expected.gcd", zero));
    // The other angles are the work files as they were made.
    EXPECT_EQ(sectionOf(saved, 2), text(work(2)));
    // The tool file is the source's, whole.
    EXPECT_EQ(read("C:\\KTV9R\\OUT\\LINK-E.GMT"), read("C:\\KTV9R\\INP\\LINK-E.GMT"));

    // The 0-degree section punches every hole where it was, the taken one last.
    const std::string again = std::string(kInp) + "AGAIN.GCD";
    write(again, zero);
    write(std::string(kInp) + "AGAIN.GMT", read("C:\\KTV9R\\INP\\LINK-E.GMT"));
    const std::vector<Point> before = hitsOf(kLinkE), after = hitsOf(again);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(before[i].GetX(), after[i].GetX(), 0.0015) << i;
        EXPECT_NEAR(before[i].GetY(), after[i].GetY(), 0.0015) << i;
    }
}

TEST_F(PartReleaseDocSave, APlainSaveWithoutHitsCopiesTheProgramAndItsFiles) {
    startAs(0);
    CurrentProcessState().deviceType = 0;
    write("C:\\KTV9R\\INP\\LINK-E.GSP", "special tools");
    ASSERT_EQ(app->OpenDocumentFile(kLinkE), &app->GetDocument());
    const std::string copy = "C:\\KTV9R\\OUT\\COPY.gcd";
    host.files = {"C:\\KTV9R\\OUT\\COPY.GCD"};
    app->GetDocument().OnFileSaveAs();
    EXPECT_EQ(read(copy), read(kLinkE));
    // The tool file whole, its machine record's station count set to the head's tool count.
    std::string gmt = read("C:\\KTV9R\\OUT\\COPY.gmt"), source = read("C:\\KTV9R\\INP\\LINK-E.GMT");
    ASSERT_EQ(gmt.size(), source.size());
    EXPECT_EQ(gmt.substr(664, 2), source.substr(124, 2));
    gmt.replace(664, 2, source.substr(664, 2));
    EXPECT_EQ(gmt, source);
    EXPECT_EQ(read("C:\\KTV9R\\OUT\\COPY.gsp"), "special tools");
    EXPECT_EQ(app->GetDocument().GetPathName(), copy);
    EXPECT_EQ(host.titles.back(), "Last Hit Assignment: " + copy + " ");
    // Saved as the program itself: nothing is written.
    const std::string program = read(kLinkE);
    host.files = {kLinkE};
    app->GetDocument().OnFileSaveAs();
    EXPECT_EQ(read(kLinkE), program);
    EXPECT_EQ(read("C:\\KTV9R\\INP\\LINK-E.GMT"), source);
    EXPECT_TRUE(sink->records().empty()) << ::testing::PrintToString(shown());
}

TEST_F(PartReleaseDocSave, TheSaveAndCloseQuestions) {
    startAs(5);
    host.angles = {1};
    ASSERT_EQ(app->OpenDocumentFile(kLinkE), &app->GetDocument());
    CPartReleaseDoc& doc = app->GetDocument();
    // No cup with a vacuum sensor: No saves nothing.
    sink->script(notice::kIdNo);
    doc.OnFileSaveAs();
    EXPECT_EQ(shown().back(), "None of the suction cups with vacuum sensors - A1, A2, A3, A4 - is "
                              "activated. \nDo you want to continue and save? ");
    EXPECT_TRUE(host.prompts.empty());

    // Closing a modified angle document: Yes merges the work files into the source.
    doc.SetModifiedFlag(true);
    const std::string before = text(kLinkE);
    sink->script(notice::kIdYes);
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_EQ(shown().back(), std::string(kLinkE) + " \n\nDo you want to save the changes? ");
    EXPECT_TRUE(ReadKzAngleSections(kLinkE));
    EXPECT_EQ(sectionOf(text(kLinkE), 1), "\n" + before);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PartReleaseDocSave, UndoAndClearWindow) {
    startAs(5);
    host.angles = {1};
    ASSERT_EQ(app->OpenDocumentFile(kLinkE), &app->GetDocument());
    CPartReleaseDoc& doc = app->GetDocument();
    PunchGeo* record = nullptr;
    Element* corner = hitAt(kSingleHitBlock, 4.0, 4.0, &record);
    ASSERT_NE(corner, nullptr);
    view.modeBits = kModeCornerHit;
    doc.AssignCornerHit(corner);
    doc.AssignCornerHit(corner);
    EXPECT_EQ(doc.GetCornerHits().size(), 1u);
    EXPECT_EQ(doc.GetParts().GetAt(0)->GetHitCount(), 1);
    // Undo without a mode takes nothing back; in the corner mode it takes the corner hit.
    EXPECT_EQ(doc.UndoAssignment(0), nullptr);
    EXPECT_EQ(doc.GetCornerHits().size(), 1u);
    EXPECT_EQ(doc.UndoAssignment(kModeCornerHit), corner);
    EXPECT_TRUE(doc.GetCornerHits().empty());
    EXPECT_EQ(doc.GetParts().GetAt(0)->GetHitCount(), 0);
    EXPECT_FALSE(corner->GetSelect());

    doc.AssignCornerHit(corner);
    sink->script(notice::kIdOk);
    EXPECT_TRUE(doc.OnClearWindow());
    EXPECT_EQ(shown().back(), "Clear All Data ? ");
    const ProcessState& st = CurrentProcessState();
    EXPECT_TRUE(st.programPath.empty());
    EXPECT_FALSE(st.angleMode);
    EXPECT_EQ(st.angleIndex, 0);
    EXPECT_EQ(doc.GetParts().GetCount(), 0);
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_EQ(host.titles.back(), "Last Hit Assignment");
    EXPECT_EQ(host.hints.back(), kHintCleared);
}

TEST_F(PartReleaseDocSave, DeviceType7KeepsTheZeroAngleWithItsDummyTool) {
    startAs(7);
    // A program without a probe point is no part of this device.
    EXPECT_EQ(app->OpenDocumentFile(kLinkE), nullptr);
    EXPECT_EQ(shown().back(), "This is not ZE-V parts.");
    EXPECT_EQ(host.angleDialogs, 0);

    // A sectioned program with a cut the probe takes: the dummy hit after G92, tool 299.
    const std::string cut = "\nG92X240.Y80.\nG01X0.Y0.\nG01X100.Y0.\nM104\nG50\n";
    const std::string source = std::string(kInp) + "ZEV.GCD";
    write(source, std::string(AngleMarker(1)) + "\n" + cut + AngleMarker(2) + "\n" + cut +
                      AngleMarker(3) + "\n" + cut + AngleMarker(4) + "\n" + cut);
    write(std::string(kInp) + "ZEV.GMT", read("C:\\KTV9R\\INP\\LINK-E.GMT"));
    ASSERT_TRUE(SplitAngleSections(source));
    EXPECT_EQ(text(work(1)), "\nG92X240.Y80.\nG90X50.000Y0.000T299\nG01X0.Y0.\nG01X100.Y0.\n"
                             "M104\nG50\n");
    EXPECT_EQ(text(std::string(prtest::kTemp) + "_0x.gcd"), cut);
    const Point probe = CurrentProcessState().dummyProbe;
    EXPECT_DOUBLE_EQ(probe.GetX(), 50);
    NsGmtFile gmt;
    ASSERT_EQ(NsReadGmtWhole(std::string(prtest::kTemp) + "_0.gmt", gmt), NsGmtPart::None);
    ASSERT_FALSE(gmt.tools.empty());
    EXPECT_EQ(gmt.tools.back().tool_no, 299);
}

// A combination part: a hole and a notch punched, the outline cut by the laser, the beam
// switched off after a last cut that runs along Y.
TEST_F(PartReleaseDocSave, AStraightLastCutOffersToHoldThePartDuringIt) {
    startAs(7);
    const std::string source = std::string(kInp) + "COMBI.GCD";
    write(source, "G92X240.Y80.\nG90X50.Y40.T203\nX70.Y20.\nM100\nG00X20.Y20.\n"
                  "G01X120.Y20.F1000\nG01X120.Y60.\nG01X20.Y60.\nG01X20.Y20.\nM104\nM101\nG50\n");
    write(std::string(kInp) + "COMBI.GMT", read("C:\\KTV9R\\INP\\LINK-E.GMT"));
    ASSERT_EQ(app->OpenDocumentFile(source), &app->GetDocument())
        << ::testing::PrintToString(shown());
    EXPECT_EQ(host.angleDialogs, 0);
    ASSERT_EQ(app->GetDocument().GetParts().GetCount(), 1);
    // The probe hit stands in the middle of the last cut (the program's millimetres).
    const Point probe = CurrentProcessState().dummyProbe;
    EXPECT_DOUBLE_EQ(probe.GetX(), 20);
    EXPECT_DOUBLE_EQ(probe.GetY(), 40);
    PunchGeo* record = nullptr;
    Element* hit = hitAt(kSingleHitBlock, 2.0, 4.0, &record);
    ASSERT_NE(hit, nullptr);
    clickLastHit(hit, record);

    struct Case {
        int answer;
        const char* out;
        const char* hold;
    } cases[] = {{notice::kIdYes, "C:\\KTV9R\\OUT\\HELD.GCD", "(KZ_M383_M384 383)"},
                 {notice::kIdNo, "C:\\KTV9R\\OUT\\FREE.GCD", "(KZ_M383_M384 384)"}};
    for (const Case& c : cases) {
        sink->clear();
        // The cup question first (whatever the arm covers), then the hold question.
        if (((CurrentProcessState().cupMaskA | CurrentProcessState().cupMaskB) & 0x21) == 0)
            sink->script(notice::kIdYes);
        sink->script(c.answer);
        host.files = {c.out};
        app->GetDocument().SetModifiedFlag(true);
        app->GetDocument().OnFileSaveAs();
        ASSERT_FALSE(shown().empty()) << c.hold;
        EXPECT_EQ(shown().back(),
                  "M383 option with straight last cut is available for this part. \nDo you want "
                  "to apply M383 and the part to be held during the last cut? ");
        const std::string saved = text(std::string(c.out).substr(0, std::strlen(c.out) - 4) +
                                       ".gcd");
        EXPECT_NE(saved.find(std::string(c.hold) + "\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("G01X20.Y20.(LAST)"), std::string::npos) << saved;
    }
}

} // namespace
