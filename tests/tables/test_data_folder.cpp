// Where the program finds its tables: beside itself (the build tree) or in
// the shared data folder of an installation, never in a folder anyone can
// change.

#include "tables/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// lib/punctilla and share/punctilla under one prefix, as installed.
struct Installation {
    TempFolder prefix;
    fs::path program = prefix / "lib/punctilla";
    fs::path shared = prefix / "share/punctilla";
    Installation()
    {
        fs::create_directories(program);
        fs::create_directories(shared);
        fs::permissions(program, fs::perms(0755));
        fs::permissions(shared, fs::perms(0755));
    }
    static void PutTables(const fs::path& folder)
    {
        for (const char* name : {"grecunic.tab", "ifv.ver"}) {
            std::ofstream(folder / name) << "x";
            fs::permissions(folder / name, fs::perms(0644));
        }
    }
};

TEST(FindDataFolder, FirstFolderHoldingTablesThatNoOneElseCanChange)
{
    enum Holds { Neither, Program, Shared, Both };
    struct {
        const char* what;
        Holds holds;
        fs::perms programMode, sharedMode, tableMode;
        const char* expected;  // "program", "shared"
        bool refused;
    } const cases[] = {
        {"build tree", Program, fs::perms(0755), fs::perms(0755), fs::perms(0644), "program", false},
        {"installed", Shared, fs::perms(0755), fs::perms(0755), fs::perms(0644), "shared", false},
        {"both: the program's own first", Both, fs::perms(0755), fs::perms(0755), fs::perms(0644), "program", false},
        {"none: the program's folder names what is missing", Neither, fs::perms(0755), fs::perms(0755),
         fs::perms(0644), "program", false},
        {"group may write: still the user's own", Shared, fs::perms(0755), fs::perms(0775), fs::perms(0664), "shared",
         false},
        {"anyone may add files to the program's folder", Both, fs::perms(0777), fs::perms(0755), fs::perms(0644),
         "shared", false},
        {"anyone may add files to the shared folder", Shared, fs::perms(0755), fs::perms(0777), fs::perms(0644),
         "shared", true},
        {"sticky /tmp-like folder", Shared, fs::perms(0755), fs::perms(01777), fs::perms(0644), "shared", true},
        {"anyone may change a table", Shared, fs::perms(0755), fs::perms(0755), fs::perms(0666), "shared", true},
    };
    for (const auto& c : cases) {
        Installation i;
        if (c.holds == Program || c.holds == Both) Installation::PutTables(i.program);
        if (c.holds == Shared || c.holds == Both) Installation::PutTables(i.shared);
        for (const fs::path& f : {i.program, i.shared})
            if (fs::exists(f / "grecunic.tab")) fs::permissions(f / "grecunic.tab", c.tableMode);
        fs::permissions(i.program, c.programMode);
        fs::permissions(i.shared, c.sharedMode);
        const DataFolder found = FindDataFolder(i.program, "../../share/punctilla");
        EXPECT_EQ(found.folder, std::string(c.expected) == "program" ? i.program : i.shared) << c.what;
        EXPECT_EQ(found.writableByOthers, c.refused) << c.what;
        fs::permissions(i.program, fs::perms(0755));
        fs::permissions(i.shared, fs::perms(0755));
    }
}

TEST(FindDataFolder, TheInstalledLayoutItWasBuiltFor)
{
    Installation i;
    Installation::PutTables(i.shared);
    EXPECT_EQ(FindDataFolder(i.program).folder, i.shared);
    EXPECT_NE(WritableDataFolderMessage(i.shared).find(u"chiunque"), std::u16string::npos);
}

}  // namespace
