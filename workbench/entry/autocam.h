// The maker's automatic tooling library (AutoCamLib) as the pre-nesting checks ask it whether a
// tooling set-up (TCF file) needs scrap cuts or ending cuts.
//
// Calls go to the linked library (outside/autocamlib) unless another one is installed.
#pragma once

#include <string>

class AutoCamLibrary {
  public:
    virtual ~AutoCamLibrary() = default;
    // 1 needed, 0 not needed, -1 error.
    virtual int IsScrapCutToolingNeeded(const std::string& tcfPath) = 0;
    // 1 needed, 0 not needed, -1 error; `endingCutMode` 1 is the vertical ending cut.
    virtual int IsEndingCutToolingNeeded(const std::string& tcfPath, int& endingCutMode) = 0;
};
// Installs the library (nullptr: the linked one); returns the previous one.
AutoCamLibrary* SetAutoCamLibrary(AutoCamLibrary* library);
AutoCamLibrary& CurrentAutoCamLibrary();
