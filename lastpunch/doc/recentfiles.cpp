// The recent-file list of the last-hit program and its profile section.
#include "lastpunch/doc/recentfiles.h"

#include "lastpunch/doc/prmessages.h"
#include "platform/nstsettings/nstsettings.h"

#include <strings.h>

namespace {

constexpr const char* kRecentSection = "Recent File List";

// Slots count from 0 and profile names from 1, so slot 0 is File1 and slot 7 is File8.
std::string recentEntryName(int n) {
    return "File" + std::to_string(n + 1);
}

} // namespace

void RecentFileList::Add(const std::string& path) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (strcasecmp(entries_[i].c_str(), path.c_str()) == 0) {
            // The loop must end here, since erasing shifts the entries behind the match.
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    // The new path goes in before the trim, so a ninth entry pushes out the oldest one.
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > kSize)
        entries_.resize(kSize);
}

void RecentFileList::Remove(int index) {
    // An index outside the list is ignored.
    if (index >= 0 && index < GetSize())
        entries_.erase(entries_.begin() + index);
}

void RecentFileList::ReadList() {
    entries_.clear();
    for (int n = 0; n < kSize; ++n) {
        const std::string path = nstsettings::getProfileString(kPartReleaseAppName, kRecentSection,
                                                               recentEntryName(n), "");
        // Gaps close up on reading: with File2 empty, File3 becomes the second entry.
        if (!path.empty())
            entries_.push_back(path);
    }
}

void RecentFileList::WriteList() const {
    for (int n = 0; n < kSize; ++n) {
        // Slots past the end are removed from the user layer. Otherwise a list that has become
        // shorter would find its old entries again at the next ReadList.
        if (n < GetSize())
            nstsettings::writeProfileString(kPartReleaseAppName, kRecentSection, recentEntryName(n),
                                            entries_[static_cast<std::size_t>(n)]);
        else
            nstsettings::remove(nstsettings::Layer::User,
                                std::string(kPartReleaseAppName) + "\\" + kRecentSection,
                                recentEntryName(n));
    }
}

RecentFileList& CurrentRecentFiles() {
    // Built empty at the first call; the profile's entries arrive only through ReadList.
    static RecentFileList list;
    return list;
}

void AddToRecentFileList(const std::string& path) {
    CurrentRecentFiles().Add(path);
}
