// The application object of TrayRizero: start-up, command line, profile and exit.
#include "unloadlayout/app/trayrizeroapp.h"

#include "datalib/nsformat.h"
#include "geometry/drawdriver.h"
#include "platform/nstsettings/nstsettings.h"
#include "unloadlayout/core/jrwdoc.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/qvtdoc.h"
#include "unloadlayout/core/runmode.h"
#include "workbench/results/linetokens.h"

#include <cstdint>
#include <exception>
#include <memory>

namespace {

// The canvas of a run without a window: it shows nothing, and writes the placed outlines of the
// view file through a driver bound to no device.
class OutlineExportCanvas : public LayoutCanvas {
  public:
    explicit OutlineExportCanvas(CTrayRizeroDoc& document) : document_(document) {
        document_.AddView(this);
    }
    ~OutlineExportCanvas() override { document_.RemoveView(this); }
    OutlineExportCanvas(const OutlineExportCanvas&) = delete;
    OutlineExportCanvas& operator=(const OutlineExportCanvas&) = delete;

    void WriteViewOutlines(FILE* file) override {
        WriteLayoutViewOutlines(document_, driver_, this, file);
    }

  private:
    CTrayRizeroDoc& document_;
    DoubleDC driver_;
};

// A decimal integer as the command line's reader takes it: leading blanks and a sign, digits up
// to the first other character (none: 0), held in 16 bits.
std::int16_t commandLineNumber(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    std::uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
    if (negative)
        value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
}

const char kProfileSection[] = "Settings";

// A 0/1 switch of the profile: any other integer gives 0; an empty or missing value leaves the
// default.
void readFlag(const char* name, int& flag) {
    const std::string text =
        nstsettings::getProfileString(LayoutString(kIdsProfileName), kProfileSection, name, "");
    if (text.empty())
        return;
    flag = ParseLongToken(text, false) && TokenToInt(text) == 1 ? 1 : 0;
}

// A grid pitch of the profile: 0 to 999; a negative value, a larger one or no number gives 10.0.
void readPitch(const char* name, double& pitch) {
    const std::string text =
        nstsettings::getProfileString(LayoutString(kIdsProfileName), kProfileSection, name, "");
    if (text.empty())
        return;
    double value = 0;
    pitch = ParseDoubleToken(text, value) && value >= 0 && value <= 999 ? value : kDefaultGridPitch;
}

} // namespace

CTrayRizeroApp::CTrayRizeroApp() = default;

CTrayRizeroApp::~CTrayRizeroApp() = default;

int CTrayRizeroApp::ParseCommandLine(int argc, const char* const* argv) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    if (argc <= 1 || argc > 6) {
        LayoutMessage(
            NsFormat("Usage: CrvTrayRizero unit mode layout part status\n__argc=%d ", argc));
        // The program name and the arguments given; nothing stands for one not given.
        const auto given = [&](int i) { return i < argc && argv[i] ? argv[i] : ""; };
        LayoutMessage(NsFormat("|%s|%s|%s|%s|%s|%s| ", given(0), given(1), given(2), given(3),
                               given(4), given(5)));
        return -1;
    }
    run.sy2Edit = false;
    run.forcedLastHit = false;
    const int unit = commandLineNumber(argv[1]);
    const int mode = argc >= 3 ? commandLineNumber(argv[2]) : 0;
    const int layout = argc >= 4 ? commandLineNumber(argv[3]) : 0;
    if (argc >= 5)
        run.partRemoverPath = argv[4];
    if (argc == 6) {
        const std::string status = argv[5];
        if (status == "/a")
            run.batch = true;
        else if (status == "/SY2EDIT")
            run.sy2Edit = true;
    }
    run.metric = unit != 0;
    switch (mode) {
    case 0:
    case 1:
    case 2:
        run.mode = mode;
        break;
    case 3:
        run.mode = kModeKz;
        run.forcedLastHit = true;
        break;
    default:
        return -1;
    }
    run.layoutFlag = layout != 0;
    return 1;
}

void CTrayRizeroApp::ReadReferenceSettings() {
    LayoutRunMode& run = CurrentLayoutRunMode();
    readFlag("DrawReferenceGridFlag", run.referenceGridFlag);
    readPitch("DrawReferenceGridPitchX", run.tables.gridPitchX);
    readPitch("DrawReferenceGridPitchY", run.tables.gridPitchY);
    readFlag("DrawReferenceRectFlag", run.referenceRectFlag);
}

bool CTrayRizeroApp::InitInstance(int argc, const char* const* argv) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.exitCode = kLayoutNotSavedExit;
    std::string dataFolder;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_DATA", dataFolder))
        return false;
    if (ParseCommandLine(argc, argv) != 1)
        return false;
    if (windows_)
        windows_->CreateSplash(!run.batch);
    const bool windowed = StartDocument();
    if (windows_)
        windows_->DestroySplash();
    return windowed;
}

bool CTrayRizeroApp::StartDocument() {
    LayoutRunMode& run = CurrentLayoutRunMode();
    std::string dataFolder;
    NstGetRegistryCharStrValue("File Path", "FMS_DATA", dataFolder);
    ReadReferenceSettings();
    if (run.sy2Edit)
        run.title = LayoutString(kIdsTitleSy2);
    else
        run.title = LayoutString(run.mode == kModeQvt   ? kIdsTitleQvt
                                 : run.mode == kModeJrw ? kIdsTitleJrw
                                                        : kIdsTitleKz);
    documentPath_ = FormatLayoutString(run.sy2Edit ? kIdsPartsFileSy2 : kIdsPartsFile, dataFolder);
    if (!OpenDocument())
        return false;
    if (run.batch) {
        // The frame of a batch run stays hidden and draws nothing: the view file's outlines come
        // through a canvas bound to no window. The bin canvas writes no outlines.
        std::unique_ptr<OutlineExportCanvas> canvas;
        if (run.mode != kModeQvt)
            canvas = std::make_unique<OutlineExportCanvas>(*document_);
        if (document_->WriteLayoutFile() == 0)
            run.exitCode = kBatchWrittenExit;
        return false;
    }
    if (!windows_) {
        CloseWithoutWindow();
        return false;
    }
    if (!windows_->CreateFrame(*document_))
        return false;
    windows_->DestroySplash();
    windows_->ShowFrame(run.title);
    return true;
}

bool CTrayRizeroApp::OpenDocument() {
    std::unique_ptr<CTrayRizeroDoc> document;
    if (CurrentLayoutRunMode().mode == kModeQvt)
        document = std::make_unique<QvtDoc>();
    else
        document = std::make_unique<JrwDoc>();
    try {
        if (!document->OnOpenDocument(documentPath_))
            return false;
    } catch (const std::exception& e) {
        // The geometry library's fatal errors end the opening like any other failure.
        LayoutMessage(e.what());
        return false;
    }
    document_ = std::move(document);
    return true;
}

void CTrayRizeroApp::CloseWithoutWindow() {
    // The frame closes at once: the save question of a modified layout, then the document goes.
    if (document_->SaveModified())
        document_->OnCloseDocument();
}

int CTrayRizeroApp::ExitInstance() {
    if (windows_)
        windows_->DestroyFrame();
    document_.reset();
    return CurrentLayoutRunMode().exitCode;
}
