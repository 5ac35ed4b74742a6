// The key-manager control of the setup-data server's client (Stordex), as the workbench's load
// dialog hosts it: one method per dispatch operation of the control, named with its id, and the
// control's two events. This installation has no Stordex client: the stand-in is a folder-backed
// server whose root is the value "Root" of the client's settings section; its servers are the
// root's subfolders and the folders of a server are that server's subfolders. The items of a
// folder are its `.ncd` programs (the `.utl` tool list beside each travels with it).
//
// The control's window is the caller's list box: ViewLines() gives its lines (the servers, or the
// current folder's subfolders and items), and the caller reports the user's clicks, double clicks
// and selection back (OnViewClick, OnViewOpen, OnViewSelection).
//
// Texts are 8-bit strings; folders are Windows path text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stordex {

// The machine-wide settings section of the client; the server root is its value "Root".
inline constexpr char kClientSection[] = "Software\\Velmor\\StordexClient\\2.1\\Setup Data";

// The history buffer of operations 38 and 39: ten texts of 260 characters.
constexpr int kHistoryEntries = 10;
constexpr int kHistoryChars = 260;
using HistoryBuffer = char[kHistoryEntries][kHistoryChars];

// The control's events: Click on an item, and its own event 1.
constexpr int kEventClick = -600;
constexpr int kEventOne = 1;

// The twelve outputs of operation 57 (the set-up data of one item). The folder server keeps no
// set-up data: it gives the item's name and leaves the rest empty or zero.
struct ItemSetupData {
    std::string name;
    std::int32_t thickness = 0;
    std::int32_t value3 = 0;
    std::int16_t value4 = 0;
    std::string material;
    std::string sizeText; // two numbers joined by "-"
    std::string machine;
    std::int32_t value8 = 0;
    std::int32_t value9 = 0;
    std::string text;
    std::int16_t value11 = 0;
    std::int16_t value12 = 0;
};

class CSTORDEXKeyManager {
  public:
    CSTORDEXKeyManager();
    virtual ~CSTORDEXKeyManager();
    CSTORDEXKeyManager(const CSTORDEXKeyManager&) = delete;
    CSTORDEXKeyManager& operator=(const CSTORDEXKeyManager&) = delete;

    // 1: whether the browse position may be restored (the server chosen exists).
    virtual bool Op1CanRestorePosition();
    // 2: connects to a server; false when it is no server of the root.
    virtual bool Op2ConnectServer(const std::string& server);
    // 10: the folder the items are copied into.
    virtual bool Op10SetDownloadFolder(const std::string& folder);
    // 13, 44: the machine type (20 punch, 15 Corvel, 10 laser), set as a pair (44 first).
    virtual bool Op13MachineType(std::int16_t code);
    virtual bool Op44MachineType(std::int16_t code);
    // 14: machine kinds of the clicked item as bits; -1 nothing to show (no item clicked), -2 the
    // item cannot be shown. The folder server answers 0 for an item: it keeps no kinds.
    virtual std::int32_t Op14ItemKinds();
    // 15, 16: the server's name (16 names it without connecting).
    virtual std::string Op15Server();
    virtual void Op16SetServer(const std::string& server);
    // 17: the display unit, 0 metric, 1 inch.
    virtual void Op17DisplayUnit(std::int16_t unit);
    // 30, 31: the browse position, the folder relative to the server ("" its top); 30 is false
    // when no such folder exists. 31 is also the base folder of the selected items.
    virtual bool Op30SetBrowsePosition(const std::string& position);
    virtual std::string Op31BrowsePosition();
    // 33: the comment of the clicked item (none kept: empty).
    virtual std::string Op33ItemComment();
    // 36: lists the current folder again.
    virtual bool Op36Refresh();
    // 38, 39: the history of places visited ("<server>\<folder>", newest first); 38 fills the
    // buffer (unused entries empty), 39 takes it up to its first empty entry.
    virtual bool Op38History(HistoryBuffer& buffer);
    virtual bool Op39SetHistory(const HistoryBuffer& buffer);
    // 40, 41: the numbers the control keeps between uses: the widths of its view's columns (name,
    // size) in dialog units. 40 fills `buffer`, which holds Op41NumberCount() numbers.
    virtual bool Op40Numbers(std::int16_t* buffer);
    virtual std::int16_t Op41NumberCount();
    // 46: whether a name of a data type is stored in the chosen folder of the server (a file of
    // that name, any extension, in the folder's subfolder named by the type): 1 there, 0 not, -1
    // while no server is chosen (or the client has no server root).
    virtual std::int32_t Op46Exists(const std::string& name, std::int16_t type);
    // 53: stores a file in the chosen folder under the data type given last (13): the file at
    // `path`, or for a path without extension its .PIF and .SIF (and .UTL when there), copied into
    // <server>\<folder>\<type>\. The other arguments are the set-up data the server keeps with
    // the file; the folder server keeps none. False without a server or when a copy fails.
    virtual bool Op53Store(const std::string& path, const std::string& name, float thickness,
                           float value4, std::int16_t material, const std::string& sizeText,
                           const std::string& machine, float value8, float value9,
                           const std::string& comment, std::int16_t english,
                           const std::string& materialName, std::int16_t value13,
                           std::int16_t value14);
    // 49: the view's selection style; -1 asks without a change. The folder view has one style
    // (0, several items at a time).
    virtual std::int16_t Op49ViewStyle(std::int16_t value);
    // 56: copies the item `key` of `folder` (relative to the server) into the download folder:
    // `<key>.ncd` and, when there, `<key>.utl`. False when the program could not be copied.
    virtual bool Op56CopyItem(const std::string& key, const std::string& folder);
    // 57: the item's set-up data.
    virtual bool Op57ItemSetupData(const std::string& key, const std::string& folder,
                                   ItemSetupData& data);
    // 79: how many items are selected in the view.
    virtual std::int32_t Op79SelectedCount();
    // 80: key, a text and folder name of the selected item of that index. The folder name is
    // relative to the base folder (31); items of the current folder have an empty one. 1, or 0
    // for an index out of range.
    virtual std::int32_t Op80SelectedItem(std::int16_t index, std::string& key, std::string& text,
                                          std::string& folder);

    // ---- events ----
    // The host's handler of the control's events (Click, event 1).
    void SetEventSink(std::function<void(int event)> sink);
    void FireEvent(int event);

    // ---- the view (the host's list box) ----
    // One line per entry: "[<server>]" for the servers, "[..]" and "[<folder>]" for the folders,
    // "<item>\t<size in bytes>" for the items.
    std::vector<std::string> ViewLines() const;
    // Column widths (dialog units) for the view's tab stops.
    std::vector<int> ViewColumns() const;
    // A single click on a line: an item becomes the clicked one and Click fires; another line
    // leaves no item clicked (Click fires too, and 14 answers -1).
    void OnViewClick(int line);
    // A double click: opens a server or folder ("[..]" goes up; above the server's top the servers
    // are listed). False when the line is no folder or it cannot be opened.
    bool OnViewOpen(int line);
    // The lines selected in the view; only item lines count.
    void OnViewSelection(const std::vector<int>& lines);

    // The server root (Windows path text), empty when the client has none set.
    const std::string& Root() const { return root_; }
    const std::string& DownloadFolder() const { return download_; }
    std::int16_t DisplayUnit() const { return unit_; }
    std::int16_t MachineType() const { return machineType_; }

  protected:
    // The folder of the server and a position, "" when a name would climb out of it.
    std::string FolderOf(const std::string& server, const std::string& position) const;

  private:
    struct Entry {
        std::string name;
        bool folder = false;
        long long size = 0;
    };
    void List();
    void Visited();

    std::string root_;
    std::string server_;
    std::string position_;
    std::string download_;
    std::int16_t unit_ = 1;
    std::int16_t machineType_ = 20;
    std::vector<std::string> history_;
    std::vector<std::int16_t> columns_ = {160, 60};
    std::vector<Entry> entries_; // what the view shows
    bool serverList_ = false;    // the view lists the servers
    int clicked_ = -1;           // the clicked item's entry
    std::vector<int> selected_;  // the selected items' entries
    std::function<void(int)> sink_;
};

// The control the load dialog creates (a test installs a factory of its own; nullptr: the
// folder server again). Returns the previous factory.
using KeyManagerFactory = std::unique_ptr<CSTORDEXKeyManager> (*)();
KeyManagerFactory SetKeyManagerFactory(KeyManagerFactory factory);
std::unique_ptr<CSTORDEXKeyManager> CreateKeyManager();

// Whether a name may stand for one folder or file of the server: not empty, no separator, colon,
// wildcard, "." or "..".
bool IsPlainServerName(const std::string& name);

} // namespace stordex
