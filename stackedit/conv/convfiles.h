// The files and folders the conversions share, and the three conversions as the exports call
// them.
#pragma once

#include <string>

namespace stackconv {

constexpr const char* kPartsListName = "RVANE_PARTS_SY2.DAT";   // FMS_DATA
constexpr const char* kLayoutListName = "RVANE_LAYOUT_SY2.DAT"; // FMS_DATA
constexpr const char* kWorkCopyName = "STACKCONV_TEMP.SY2";     // FMS_TEMP
constexpr const char* kOtherRectName = "STACKCONV_OtherStackRect.dat"; // FMS_TEMP
constexpr const char* kProxyPrefix = "~STACKCONV";              // FMS_TEMP
constexpr const char* kTemplateInch = "STACKCONV_TEMPLATE_INCH"; // FMS_DATA, ".GMT"
constexpr const char* kTemplateMm = "STACKCONV_TEMPLATE_MM";

// The "File Path" value of the folder (its text as stored: names are appended directly). False
// after showing `message` when the value is missing.
bool LoadFolder(const char* name, const char* message, std::string& folder);

int Sy2ToRvane(const char* sy2Path, int inchFlag, int sy2Type);
int RvaneToSy2(const char* sy2Path);
int MakeOtherStackRect(const char* listPath, int create, int sy2Type);

} // namespace stackconv
