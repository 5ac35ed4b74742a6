// The job state, ComboGen's variant and the run's error ends.
#include "ncgen/core/job.h"

#include "ncgen/core/laserhead.h"
#include "ncgen/core/run.h"
#include "ncgen/core/source.h"
#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <new>

namespace {

// Owns the single job record, built on first use, and hands it out by reference. gen_reset
// prepares it for a run, and the gen_fail family ends a run by showing a message and throwing
// GenExit, so control never returns to the caller.
GenJob& theJob() {
    static GenJob job;
    return job;
}

void comboBanner(const char* programPath) {
    std::printf("\nU.S.Velmor %s for Corvel  %s", programPath, kGenVersion);
    std::printf("\nNC program generator for punch/laser combination machines.");
    std::printf("\nUsage : TurretGen /nest input_output_file_name O_number\n");
}

} // namespace

const GenVariant& comboGenVariant() {
    static const GenVariant variant = {
        comboBanner, kComboTableA, kComboTableB, NsMakePermPath, true, {9, 27, 90, 0},
    };
    return variant;
}

GenJob& gen_job() {
    return theJob();
}

void gen_reset(const GenVariant& variant) {
    GenJob& job = theJob();
    // The files are closed first because destroying the record would drop the raw FILE pointers
    // without closing them.
    if (job.src)
        std::fclose(job.src);
    if (job.mwk)
        std::fclose(job.mwk);
    job.output.abandon();
    job.~GenJob();
    // Rebuilding in place keeps the address, so gen_job returns the same object. Only the pointer
    // to the variant is stored, so the variant must outlive the run.
    new (&job) GenJob();
    job.variant = &variant;
    job.laserRapidMove = laser_rapid_move;
}

void gen_fail(const std::string& subject, const char* text) {
    wfcermsg(subject.c_str(), text);
    throw GenExit{3};
}

// Reads the extension through job.variant, so gen_reset must have run before.
void gen_source_fail(const char* text) {
    const GenJob& job = gen_job();
    gen_fail(job.jobBase, (std::string(job.variant->sourceExtension) + text).c_str());
}

void gen_fail_text(const std::string& text) {
    disp_error(text.c_str());
    throw GenExit{3};
}

void gen_not_available(const std::string& what) {
    gen_fail_text(what + ": not available.");
}
