// The recording key-manager control of the tests.
#include "testsupport/stordexfake.h"

#include "platform/textfile/textfile.h"

#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

// Stands in for the key-manager control, with one script that both feeds the answers and collects
// the calls. StordexFakeInstall notes the script here and swaps the factory, so that makeFake
// binds each new FakeKeyManager to it. An operation first records its number and inputs, then
// answers from the script. Because the server, download folder and position are stored in the
// script and not in the control, they carry over to the next control.
StordexFakeScript* installedScript = nullptr;

bool writeWhole(const std::string& path, const std::string& bytes) {
    FILE* f = textfile::open(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed after a short write too; its own failure
    // counts because buffered bytes may reach the file only then.
    return std::fclose(f) == 0 && ok;
}

class FakeKeyManager : public stordex::CSTORDEXKeyManager {
  public:
    explicit FakeKeyManager(StordexFakeScript& s) : s_(s) { s_.current = this; }
    ~FakeKeyManager() override {
        // When a newer control was made before this one goes, current already points at the newer
        // one and must stay.
        if (s_.current == this)
            s_.current = nullptr;
    }

    bool Op1CanRestorePosition() override { return call("1"), s_.canRestore; }
    bool Op2ConnectServer(const std::string& server) override {
        call("2:" + server);
        s_.server = server;
        return true;
    }
    bool Op10SetDownloadFolder(const std::string& folder) override {
        call("10:" + folder);
        s_.downloadFolder = folder;
        return true;
    }
    bool Op13MachineType(std::int16_t code) override {
        return call("13:" + std::to_string(code)), true;
    }
    bool Op44MachineType(std::int16_t code) override {
        return call("44:" + std::to_string(code)), true;
    }
    std::int32_t Op14ItemKinds() override { return call("14"), s_.kinds; }
    std::string Op15Server() override { return call("15"), s_.server; }
    void Op16SetServer(const std::string& server) override { call("16:" + server); }
    void Op17DisplayUnit(std::int16_t unit) override { call("17:" + std::to_string(unit)); }
    bool Op30SetBrowsePosition(const std::string& position) override {
        call("30:" + position);
        s_.position = position;
        return true;
    }
    std::string Op31BrowsePosition() override {
        call("31");
        return s_.position;
    }
    std::string Op33ItemComment() override { return call("33"), s_.comment; }
    bool Op36Refresh() override { return call("36"), true; }
    bool Op38History(stordex::HistoryBuffer& buffer) override {
        call("38");
        // Clearing the whole buffer leaves the entries after the script's last one empty, and an
        // empty entry is where Op39SetHistory stops reading.
        std::memset(buffer, 0, sizeof buffer);
        for (std::size_t i = 0; i < s_.history.size() && i < stordex::kHistoryEntries; ++i)
            std::snprintf(buffer[i], stordex::kHistoryChars, "%s", s_.history[i].c_str());
        return true;
    }
    bool Op39SetHistory(const stordex::HistoryBuffer& buffer) override {
        std::string entries;
        for (int i = 0; i < stordex::kHistoryEntries && buffer[i][0]; ++i)
            entries += (i ? "|" : "") + std::string(buffer[i]);
        call("39:" + entries);
        return true;
    }
    bool Op40Numbers(std::int16_t* buffer) override {
        call("40");
        // The buffer comes without a size: the caller needs room for as many numbers as
        // Op41NumberCount gives, two with the script's defaults.
        for (std::size_t i = 0; i < s_.numbers.size(); ++i)
            buffer[i] = s_.numbers[i];
        return true;
    }
    std::int16_t Op41NumberCount() override {
        return call("41"), static_cast<std::int16_t>(s_.numbers.size());
    }
    std::int16_t Op49ViewStyle(std::int16_t value) override {
        return call("49:" + std::to_string(value)), 0;
    }
    bool Op56CopyItem(const std::string& key, const std::string& folder) override {
        call("56:" + key + "|" + folder);
        for (const StordexFakeItem& item : s_.selected)
            if (item.key == key) {
                // The files go to the script's downloadFolder, which Op10SetDownloadFolder sets;
                // the folder argument is only recorded.
                writeWhole(s_.downloadFolder + "\\" + key + ".ncd", item.ncd);
                if (!item.utl.empty())
                    writeWhole(s_.downloadFolder + "\\" + key + ".utl", item.utl);
                return true;
            }
        return false;
    }
    bool Op57ItemSetupData(const std::string& key, const std::string& folder,
                           stordex::ItemSetupData& data) override {
        call("57:" + key + "|" + folder);
        for (const StordexFakeItem& item : s_.selected)
            if (item.key == key) {
                data = item.data;
                return true;
            }
        return false;
    }
    std::int32_t Op79SelectedCount() override {
        call("79");
        // Zero counts as a set value: it reports an empty selection even when the script has
        // items.
        return s_.selectedCount >= 0 ? s_.selectedCount
                                     : static_cast<std::int32_t>(s_.selected.size());
    }
    std::int32_t Op80SelectedItem(std::int16_t index, std::string& key, std::string& text,
                                  std::string& folder) override {
        call("80:" + std::to_string(index));
        // A selection larger than the script repeats its items under numbered keys.
        if (s_.selected.empty())
            return 0;
        // With items A and B, index 1 gives B under its own key, while index 3 gives 3 % 2 = 1, so
        // B again, under the key B3. Op56CopyItem and Op57ItemSetupData compare with the script's
        // own keys, so they find no B3 there and return false.
        const StordexFakeItem& item = s_.selected[static_cast<std::size_t>(index) %
                                                  s_.selected.size()];
        key = index < static_cast<int>(s_.selected.size()) ? item.key
                                                           : item.key + std::to_string(index);
        text.clear();
        folder = item.folder;
        return 1;
    }

  private:
    void call(const std::string& text) { s_.calls.push_back(text); }
    StordexFakeScript& s_;
};

std::unique_ptr<stordex::CSTORDEXKeyManager> makeFake() {
    return std::make_unique<FakeKeyManager>(*installedScript);
}

} // namespace

// Only the address is kept, so the script must outlive this object and also the controls made
// meanwhile, whose destructor still reads and writes it.
StordexFakeInstall::StordexFakeInstall(StordexFakeScript& script) {
    installedScript = &script;
    previous_ = stordex::SetKeyManagerFactory(makeFake);
}

StordexFakeInstall::~StordexFakeInstall() {
    // Puts the factory back before clearing the pointer that makeFake dereferences without a
    // check.
    stordex::SetKeyManagerFactory(previous_);
    installedScript = nullptr;
}

} // namespace testsupport
