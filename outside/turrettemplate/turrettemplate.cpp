// Stand-in of the turret template library: the turret file is NST.PR's bytes.
#include "outside/turrettemplate/turrettemplate.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Copies whole files between NST.PR and a turret file, unless an installed source takes the call
// over. Both directions read everything into memory first and then write through a replacement
// that is committed only after a full write. Failures travel through errno: the helpers return
// false and templateFileError turns errno into the message and the result 3.
TurretTemplateSource& copySource() {
    static TurretTemplateSource installed = nullptr;
    return installed;
}

TurretTemplateSource& updateSource() {
    static TurretTemplateSource installed = nullptr;
    return installed;
}

int templateFileError(const std::string& path) {
    disp_error((path + ": " + std::strerror(errno)).c_str());
    return 3;
}

bool writeTemplateFile(const std::string& path, const std::string& bytes) {
    textfile::Replacement out;
    if (!out.begin(path, "wb"))
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size()) {
        // Abandoning the replacement may change errno, and the caller's message needs the error of
        // the failed write.
        const int err = errno;
        out.abandon();
        errno = err;
        return false;
    }
    return out.commit();
}

std::string nstPrPath() {
    std::string path;
    NsMakeDataPath("NST.PR", path);
    return path;
}

} // namespace

int STDT_CopyFromNSTPR(const char* file) {
    if (copySource())
        return copySource()(file);
    const std::string nstPr = nstPrPath();
    std::string bytes;
    if (!textfile::readAll(nstPr, bytes))
        return templateFileError(nstPr);
    if (!writeTemplateFile(file, bytes))
        return templateFileError(file);
    return 1;
}

int STDT_UpdateNSTPR(const char* file) {
    if (updateSource())
        return updateSource()(file);
    const std::string nstPr = nstPrPath();
    // The current NST.PR is read only for its size.
    std::string current, turret;
    if (!textfile::readAll(nstPr, current))
        return templateFileError(nstPr);
    if (!textfile::readAll(file, turret))
        return templateFileError(file);
    // Compared before anything is written, so a file of another length leaves NST.PR as it was.
    // Only the length is checked, not the content.
    if (turret.size() != current.size()) {
        disp_error((std::string("The turret file does not fit NST.PR.\n") + file).c_str());
        return 2;
    }
    if (!writeTemplateFile(nstPr, turret))
        return templateFileError(nstPr);
    return 1;
}

TurretTemplateSource SetCopyFromNstPrSource(TurretTemplateSource source) {
    TurretTemplateSource previous = copySource();
    copySource() = source;
    return previous;
}

TurretTemplateSource SetUpdateNstPrSource(TurretTemplateSource source) {
    TurretTemplateSource previous = updateSource();
    updateSource() = source;
    return previous;
}
