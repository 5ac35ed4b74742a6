// The maker's turret template library of the TELM turret program: copies the current machine
// (NST.PR) into a turret file and takes an edited turret file back. The stand-in's turret file is
// NST.PR's bytes unchanged: STDT_CopyFromNSTPR writes them, STDT_UpdateNSTPR puts a file of the
// same size back as NST.PR. Tests install sources of their own.
#pragma once

// 1 when the turret file was written; 3 after "<path>: <system error text>" when NST.PR cannot
// be read or the file cannot be written.
int STDT_CopyFromNSTPR(const char* file);
// 1 when NST.PR now holds the turret file; 2 after "The turret file does not fit NST.PR.\n<file>"
// for a file of another size than NST.PR; 3 after "<path>: <system error text>" when a file
// cannot be read or written.
int STDT_UpdateNSTPR(const char* file);

using TurretTemplateSource = int (*)(const char* file);
// What each function does instead of the stand-in; nullptr: the stand-in again. Return the
// previous source.
TurretTemplateSource SetCopyFromNstPrSource(TurretTemplateSource source);
TurretTemplateSource SetUpdateNstPrSource(TurretTemplateSource source);
