// The folder-backed stand-in of the setup-data server's key-manager control.
#include "outside/stordex/stordex.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace stordex {

namespace {

// Shows a folder tree as a browsable list of servers, folders and .ncd items, and copies files
// into and out of it. FolderOf turns a server and a relative position into a path and refuses
// names that could leave the root. Connecting, browsing and opening a line change server_,
// position_ and serverList_, then call List to rebuild entries_ and Visited to update the history.
// Clicks and selections are kept as indexes into entries_, so they last only until the next List.
// CreateKeyManager builds this control unless a factory has been set.
KeyManagerFactory keyManagerFactory = nullptr;

// Folds only A to Z, so the result does not depend on the locale and other bytes stay as they are.
std::string lowerText(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The name must be longer than the ending, so a file called just ".ncd" is no item and stripping
// four characters never leaves an empty name.
bool endsWithNcd(const std::string& name) {
    return name.size() > 4 && lowerText(name.substr(name.size() - 4)) == ".ncd";
}

// The components of a relative folder text ("JOBS\A", "JOBS\A\", "" the top); false when one of
// them is not a plain name.
bool splitPosition(const std::string& position, std::vector<std::string>& parts) {
    parts.clear();
    std::string part;
    // The loop runs one step past the last character so that the final component is closed like
    // those before a backslash. Empty components are dropped: "JOBS\\A\" gives JOBS and A.
    for (std::size_t i = 0; i <= position.size(); ++i) {
        if (i == position.size() || position[i] == '\\') {
            if (!part.empty()) {
                if (!IsPlainServerName(part))
                    return false;
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += position[i];
        }
    }
    return true;
}

// Together with splitPosition this gives a position one normal form, without leading, trailing or
// doubled backslashes.
std::string joinPosition(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts)
        text += (text.empty() ? "" : "\\") + p;
    return text;
}

// Copies a whole file through a replacement of the target.
bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!textfile::readAll(from, bytes))
        return false;
    textfile::Replacement out;
    if (!out.begin(to, "wb"))
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        return false;
    return out.commit();
}

} // namespace

// Refusing separators, drive colons, wildcards and the two dot names keeps a name to one step
// below its parent folder.
bool IsPlainServerName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/:*?") == std::string::npos;
}

CSTORDEXKeyManager::CSTORDEXKeyManager() {
    // Without a Root setting root_ stays empty; FolderOf then gives no path and the list stays
    // empty.
    root_ = nstsettings::get(nstsettings::Layer::Machine, kClientSection, "Root").value_or("");
    // Without a restored server the control starts on its own default: the first server.
    if (!root_.empty())
        for (const winpath::Entry& e : winpath::list(root_ + "\\*"))
            if (e.folder && IsPlainServerName(e.name)) {
                server_ = e.name;
                break;
            }
    // Visited is not called here, so the default server does not enter the history by itself.
    List();
}

CSTORDEXKeyManager::~CSTORDEXKeyManager() = default;

// An empty result means no usable place: no root, a server name that is not plain, or a bad
// position. It does not check that the folder exists; callers that need that ask
// winpath::isFolder.
std::string CSTORDEXKeyManager::FolderOf(const std::string& server,
                                         const std::string& position) const {
    std::vector<std::string> parts;
    if (root_.empty() || !IsPlainServerName(server) || !splitPosition(position, parts))
        return "";
    std::string folder = root_ + "\\" + server;
    for (const std::string& p : parts)
        folder += "\\" + p;
    return folder;
}

void CSTORDEXKeyManager::List() {
    // The clicked line and the selection index into entries_, so they must be dropped together
    // with it.
    entries_.clear();
    clicked_ = -1;
    selected_.clear();
    if (root_.empty())
        return;
    if (serverList_) {
        for (const winpath::Entry& e : winpath::list(root_ + "\\*"))
            if (e.folder && IsPlainServerName(e.name))
                entries_.push_back({e.name, true, 0});
        return;
    }
    const std::string folder = FolderOf(server_, position_);
    if (folder.empty() || !winpath::isFolder(folder))
        return;
    // The parent line is there even at the server's top, where opening it leads to the server
    // list.
    entries_.push_back({"..", true, 0});
    // Items are collected apart and appended at the end, so the folders come first whatever order
    // the listing has.
    std::vector<Entry> items;
    for (const winpath::Entry& e : winpath::list(folder + "\\*")) {
        if (e.folder && IsPlainServerName(e.name))
            entries_.push_back({e.name, true, 0});
        else if (e.regular && endsWithNcd(e.name)) {
            // The size is found by reading the whole file; an unreadable file is still listed,
            // with size 0.
            std::string bytes;
            const long long size =
                textfile::readAll(folder + "\\" + e.name, bytes) ? (long long)bytes.size() : 0;
            items.push_back({e.name.substr(0, e.name.size() - 4), false, size});
        }
    }
    entries_.insert(entries_.end(), items.begin(), items.end());
}

void CSTORDEXKeyManager::Visited() {
    if (server_.empty())
        return;
    const std::string place = position_.empty() ? server_ : server_ + "\\" + position_;
    // Removing the place before inserting it in front keeps it single and most recent first: with
    // A, B, C in the history, visiting B gives B, A, C.
    history_.erase(std::remove(history_.begin(), history_.end(), place), history_.end());
    // One character less than the buffer row leaves room for the terminating zero in Op38History.
    history_.insert(history_.begin(), place.substr(0, kHistoryChars - 1));
    if (history_.size() > static_cast<std::size_t>(kHistoryEntries))
        history_.resize(kHistoryEntries);
}

bool CSTORDEXKeyManager::Op1CanRestorePosition() {
    const std::string folder = FolderOf(server_, "");
    return !folder.empty() && winpath::isFolder(folder);
}

// The folder is checked before anything changes, so a failed connect leaves the current server,
// position and list as they were. The state must be set before List and Visited, which read it.
bool CSTORDEXKeyManager::Op2ConnectServer(const std::string& server) {
    const std::string folder = FolderOf(server, "");
    if (folder.empty() || !winpath::isFolder(folder))
        return false;
    server_ = server;
    position_.clear();
    serverList_ = false;
    List();
    Visited();
    return true;
}

bool CSTORDEXKeyManager::Op10SetDownloadFolder(const std::string& folder) {
    download_ = folder;
    return true;
}

// The code names the subfolder that Op53Store writes to. Op44MachineType sets the same field, so
// the later of the two calls counts.
bool CSTORDEXKeyManager::Op13MachineType(std::int16_t code) {
    machineType_ = code;
    return true;
}

bool CSTORDEXKeyManager::Op44MachineType(std::int16_t code) {
    machineType_ = code;
    return true;
}

// The answer is -1 while no item line is clicked, which is also the state after each List, and 0
// otherwise.
std::int32_t CSTORDEXKeyManager::Op14ItemKinds() {
    return clicked_ < 0 ? -1 : 0;
}

std::string CSTORDEXKeyManager::Op15Server() {
    return server_;
}

// Sets the name only: no check, no new list and no history entry, unlike Op2ConnectServer. The
// view follows at the next List, for example through Op30SetBrowsePosition.
void CSTORDEXKeyManager::Op16SetServer(const std::string& server) {
    server_ = server;
}

void CSTORDEXKeyManager::Op17DisplayUnit(std::int16_t unit) {
    unit_ = unit;
}

bool CSTORDEXKeyManager::Op30SetBrowsePosition(const std::string& position) {
    std::vector<std::string> parts;
    if (!splitPosition(position, parts))
        return false;
    const std::string folder = FolderOf(server_, joinPosition(parts));
    if (folder.empty() || !winpath::isFolder(folder))
        return false;
    // The rejoined text is stored rather than the caller's, so "JOBS\A\" becomes "JOBS\A";
    // OnViewOpen relies on this when it cuts off the last component.
    position_ = joinPosition(parts);
    serverList_ = false;
    List();
    Visited();
    return true;
}

std::string CSTORDEXKeyManager::Op31BrowsePosition() {
    return position_;
}

std::string CSTORDEXKeyManager::Op33ItemComment() {
    return "";
}

bool CSTORDEXKeyManager::Op36Refresh() {
    List();
    // An open folder has at least its ".." line, so an empty list outside the server list means
    // that the place cannot be shown.
    return !entries_.empty() || serverList_;
}

bool CSTORDEXKeyManager::Op38History(HistoryBuffer& buffer) {
    // Clearing first ends each copied text with a zero and leaves the unused rows empty, which is
    // where Op39SetHistory stops.
    std::memset(buffer, 0, sizeof buffer);
    for (std::size_t i = 0; i < history_.size() && i < static_cast<std::size_t>(kHistoryEntries);
         ++i)
        std::memcpy(buffer[i], history_[i].data(),
                    std::min<std::size_t>(history_[i].size(), kHistoryChars - 1));
    return true;
}

bool CSTORDEXKeyManager::Op39SetHistory(const HistoryBuffer& buffer) {
    history_.clear();
    // The first empty row ends the history; strnlen keeps the read inside the row even when it has
    // no terminating zero.
    for (int i = 0; i < kHistoryEntries && buffer[i][0]; ++i)
        history_.emplace_back(buffer[i], strnlen(buffer[i], kHistoryChars));
    return true;
}

// The caller's buffer must have room for as many numbers as Op41NumberCount reports.
bool CSTORDEXKeyManager::Op40Numbers(std::int16_t* buffer) {
    std::copy(columns_.begin(), columns_.end(), buffer);
    return true;
}

std::int16_t CSTORDEXKeyManager::Op41NumberCount() {
    return static_cast<std::int16_t>(columns_.size());
}

std::int16_t CSTORDEXKeyManager::Op49ViewStyle(std::int16_t) {
    return 0;
}

// Looks in the subfolder named by the type number, where Op53Store puts files for that machine
// type. It gives -1 when there is no place to look, 1 when found and 0 when not. Names are
// compared without ASCII case and without their last extension: "part1" matches "PART1.PIF".
std::int32_t CSTORDEXKeyManager::Op46Exists(const std::string& name, std::int16_t type) {
    const std::string folder = server_.empty() ? std::string() : FolderOf(server_, position_);
    if (folder.empty())
        return -1;
    for (const winpath::Entry& e : winpath::list(folder + "\\" + std::to_string(type) + "\\*")) {
        const std::size_t dot = e.name.find_last_of('.');
        if (e.regular && lowerText(e.name.substr(0, dot)) == lowerText(name))
            return 1;
    }
    return 0;
}

bool CSTORDEXKeyManager::Op53Store(const std::string& path, const std::string&, float, float,
                                   std::int16_t, const std::string&, const std::string&, float,
                                   float, const std::string&, std::int16_t, const std::string&,
                                   std::int16_t, std::int16_t) {
    const std::string folder = server_.empty() ? std::string() : FolderOf(server_, position_);
    if (folder.empty())
        return false;
    const std::string to = folder + "\\" + std::to_string(machineType_);
    if (!winpath::isFolder(to) && !winpath::makeFolder(to))
        return false;
    const std::size_t slash = path.find_last_of('\\');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the file name is tested, so dots in folder names do not count. A name with a dot is one
    // file to copy; a name without one stands for a set, where "C:\T\P1" means P1.PIF and P1.SIF,
    // both required, and P1.UTL if it exists.
    if (file.find('.') != std::string::npos)
        return copyFile(path, to + "\\" + file);
    // The copies are not undone: when the .SIF copy fails, the .PIF already stored stays.
    for (const char* extension : {".PIF", ".SIF"})
        if (!copyFile(path + extension, to + "\\" + file + extension))
            return false;
    if (winpath::exists(path + ".UTL"))
        return copyFile(path + ".UTL", to + "\\" + file + ".UTL");
    return true;
}

// Needs a download folder set earlier through Op10SetDownloadFolder. The folder is relative to the
// current server and is used instead of the browse position; the key is the item name without its
// extension.
bool CSTORDEXKeyManager::Op56CopyItem(const std::string& key, const std::string& folder) {
    const std::string from = FolderOf(server_, folder);
    if (from.empty() || !IsPlainServerName(key) || download_.empty())
        return false;
    const std::string to = download_ + (download_.back() == '\\' ? "" : "\\");
    if (!copyFile(from + "\\" + key + ".ncd", to + key + ".ncd"))
        return false;
    // The .utl file is optional and its copy is not checked, so the result speaks for the .ncd
    // file alone.
    if (winpath::exists(from + "\\" + key + ".utl"))
        copyFile(from + "\\" + key + ".utl", to + key + ".utl");
    return true;
}

// Resets the caller's record to its defaults and fills in only the name; the key is not looked up,
// so the answer is true for an unknown item too.
bool CSTORDEXKeyManager::Op57ItemSetupData(const std::string& key, const std::string&,
                                           ItemSetupData& data) {
    data = ItemSetupData();
    data.name = key;
    return true;
}

std::int32_t CSTORDEXKeyManager::Op79SelectedCount() {
    return static_cast<std::int32_t>(selected_.size());
}

std::int32_t CSTORDEXKeyManager::Op80SelectedItem(std::int16_t index, std::string& key,
                                                  std::string& text, std::string& folder) {
    if (index < 0 || index >= static_cast<int>(selected_.size()))
        return 0;
    // selected_ holds line numbers of entries_, which OnViewSelection has already limited to
    // existing item lines.
    key = entries_[static_cast<std::size_t>(selected_[static_cast<std::size_t>(index)])].name;
    text.clear();
    folder.clear();
    return 1;
}

void CSTORDEXKeyManager::SetEventSink(std::function<void(int)> sink) {
    sink_ = std::move(sink);
}

void CSTORDEXKeyManager::FireEvent(int event) {
    if (sink_)
        sink_(event);
}

// Gives one line per entry in the same order, so a line number of the view is an index into
// entries_. A folder reads "[JOBS]"; an item is its name, a tab and its size in bytes.
std::vector<std::string> CSTORDEXKeyManager::ViewLines() const {
    std::vector<std::string> lines;
    for (const Entry& e : entries_)
        lines.push_back(e.folder ? "[" + e.name + "]" : e.name + "\t" + std::to_string(e.size));
    return lines;
}

std::vector<int> CSTORDEXKeyManager::ViewColumns() const {
    std::vector<int> stops;
    int at = 0;
    for (std::int16_t w : columns_)
        stops.push_back(at += w);
    stops.pop_back(); // the last column ends at the list's edge
    return stops;
}

void CSTORDEXKeyManager::OnViewClick(int line) {
    const bool item = line >= 0 && line < static_cast<int>(entries_.size()) &&
                      !entries_[static_cast<std::size_t>(line)].folder;
    // Set before the event fires, so a sink that asks Op14ItemKinds sees the new click. A click on
    // a folder or outside the lines clears it and still fires the event.
    clicked_ = item ? line : -1;
    FireEvent(kEventClick);
}

bool CSTORDEXKeyManager::OnViewOpen(int line) {
    if (line < 0 || line >= static_cast<int>(entries_.size()))
        return false;
    // A copy is needed because List clears entries_ while the name is still passed on by
    // reference.
    const Entry entry = entries_[static_cast<std::size_t>(line)];
    if (!entry.folder)
        return false;
    if (serverList_)
        return Op2ConnectServer(entry.name);
    if (entry.name == "..") {
        if (position_.empty()) {
            // server_ keeps its value, so Op15Server still names the old server until another one
            // is opened.
            serverList_ = true; // above the server's top: choose a server
            List();
            return true;
        }
        // Going up cuts the last component: "JOBS\A" becomes "JOBS", and "JOBS" becomes the
        // server's top.
        const std::size_t cut = position_.rfind('\\');
        return Op30SetBrowsePosition(cut == std::string::npos ? "" : position_.substr(0, cut));
    }
    return Op30SetBrowsePosition(position_.empty() ? entry.name : position_ + "\\" + entry.name);
}

// Folder lines and numbers outside the list are dropped, so the count and the indexes of
// Op79SelectedCount and Op80SelectedItem cover items only, in the order given.
void CSTORDEXKeyManager::OnViewSelection(const std::vector<int>& lines) {
    selected_.clear();
    for (int line : lines)
        if (line >= 0 && line < static_cast<int>(entries_.size()) &&
            !entries_[static_cast<std::size_t>(line)].folder)
            selected_.push_back(line);
}

// Returns the factory set before, so a caller can restore it; nullptr brings back the
// folder-backed control.
KeyManagerFactory SetKeyManagerFactory(KeyManagerFactory factory) {
    return std::exchange(keyManagerFactory, factory);
}

std::unique_ptr<CSTORDEXKeyManager> CreateKeyManager() {
    if (keyManagerFactory)
        return keyManagerFactory();
    return std::make_unique<CSTORDEXKeyManager>();
}

} // namespace stordex
