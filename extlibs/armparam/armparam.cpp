// The exports of ArmParam. The library switches no resources: its dialog is built in code.
#include "extlibs/armparam/armparam.h"
#include "extlibs/armparam/armparamdlg.h"

// Fills the shared call settings, turns the path into its .kzp name and runs the edit on it; the
// type query reads the file straight into the shared record instead.
int ArmParameter(const char* path) {
    ArmParamCall& call = ArmParamCallSettings();
    call.templateMode = false;
    call.templatePath.clear();
    return ArmParamEdit(KzpParameterPath(path ? path : ""));
}

int ArmParameter_V2(const char* path, const char* templatePath, int kzType, char*, char*) {
    ArmParamCall& call = ArmParamCallSettings();
    call.templateMode = true;
    call.templateLoaded = false;
    call.templatePath = templatePath ? templatePath : "";
    call.requestedKzType = kzType;
    return ArmParamEdit(KzpParameterPath(path ? path : ""));
}

int ArmParameter_V2_GetKzType(const char* path) {
    ArmParamRecord& record = ArmParamData();
    record = ArmParamRecord{};
    // Set before the read, whose result is ignored: a file that cannot be opened, or has no type,
    // leaves -1 standing.
    record.KzType = -1;
    KzpRead(KzpParameterPath(path ? path : ""), record);
    return record.KzType;
}
