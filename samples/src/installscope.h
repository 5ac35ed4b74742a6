// Opens an installation folder for the duration of a scope: NST_INSTALL points at it, the named
// settings and the drive map are its own, the data library starts from a clean state. The previous
// installation (if any) comes back when the scope ends.
#pragma once

#include <string>

namespace sample {

class InstallationScope {
  public:
    explicit InstallationScope(const std::string& root);
    ~InstallationScope();
    InstallationScope(const InstallationScope&) = delete;
    InstallationScope& operator=(const InstallationScope&) = delete;

    // False with the reason when the installation could not be opened.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

  private:
    bool ok_ = false;
    std::string error_;
    bool hadPrevious_ = false;
    std::string previous_;
};

} // namespace sample
