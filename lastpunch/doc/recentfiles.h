// The recent-file list of the last-hit program: at most 8 paths, newest first, kept in the
// profile ("Last Hit Assignment\Recent File List", File1 to File8). Adding a path moves it to the
// top (paths compared without ASCII case).
#pragma once

#include <string>
#include <vector>

class RecentFileList {
  public:
    static constexpr int kSize = 8;

    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& GetEntries() const { return entries_; }
    int GetSize() const { return static_cast<int>(entries_.size()); }

    // Reads / writes the profile's entries (empty entries removed).
    void ReadList();
    void WriteList() const;

  private:
    std::vector<std::string> entries_;
};

// The list of the process (set up by the application's start).
RecentFileList& CurrentRecentFiles();
void AddToRecentFileList(const std::string& path);
