// grfimport tells why a picture did not open, for each module: the file does not exist, cannot
// be read, is not a regular file, is beyond the import limits, or holds damaged data.
#include <gtest/gtest.h>

#include <hosts/tests/programrun.hxx>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The temporary stream closes at the end of the statement, so the file is complete before a
// command reads it. Zero bytes in rData are kept, since a std::string carries its length.
void Write(const std::string& rPath, const std::string& rData)
{
    std::ofstream(rPath, std::ios::binary) << rData;
}

class GrfImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X in place, so it needs a writable string,
        // and aDir is taken from it only afterwards.
        std::string aTemplate = (std::filesystem::temp_directory_path() / "grfimport-XXXXXX").string();
        ASSERT_NE(mkdtemp(aTemplate.data()), nullptr);
        aDir = aTemplate;
        // Open to every user, for the case run as another one.
        chmod(aDir.c_str(), 0755);
    }
    void TearDown() override { std::filesystem::remove_all(aDir); }
    std::string File(const char* pName) const { return aDir + "/" + pName; }

    std::string aDir;
};
}

TEST_F(GrfImport, SaysWhyAPictureDidNotOpen)
{
    // 65535 by 65535 pixels in each format: within the format, beyond the import limits.
    Write(File("huge.gif"), std::string("GIF89a\xFF\xFF\xFF\xFF\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                                        "\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x4C\x01\x00\x3B",
                                        35));
    // The file is the 128 header bytes and no picture data. PCX stores the last column and row
    // rather than a size, so 0xFFFE gives 65534 - 0 + 1 = 65535. The size has to be refused before
    // the lack of data is noticed.
    std::string aPCX(128, '\0');
    aPCX.replace(0, 12, std::string("\x0A\x05\x01\x08\x00\x00\x00\x00\xFE\xFF\xFE\xFF", 12));
    aPCX[65] = 1;
    aPCX[66] = aPCX[67] = '\xFF';
    Write(File("huge.pcx"), aPCX);
    Write(File("huge.xbm"), "#define huge_width 65535\n#define huge_height 65535\n"
                            "static char huge_bits[] = { 0x00 };\n");
    // The explicit length keeps the zero bytes; without it the string would end after seven bytes.
    Write(File("cut.gif"), std::string("GIF89a\x10\x00\x10\x00\x00\x00\x00\x2C\x00", 15));
    Write(File("cut.xbm"), "#define cut_width 8\n");
    Write(File("locked.gif"), "GIF89a");
    // Mode 0 shuts out even the owner, so this has to follow the Write.
    chmod(File("locked.gif").c_str(), 0);
    // No writer ever opens the FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(File("pipe.gif").c_str(), 0644), 0);
    std::filesystem::create_directory(File("folder.gif"));

    struct Case
    {
        const char* pModule;
        const char* pFile;
        const char* pReason;
    };
    // The none.* files are never created. A plain GraphicImport that answers false is reported as
    // damaged data, so the "too large" reason needs a module that exports GraphicImportReason. The
    // last row shows that a file of another format gets the same reason as a damaged one.
    const Case aCases[] = {
        { "gifread", "none.gif", "the file does not exist" },
        { "pcxread", "none.pcx", "the file does not exist" },
        { "gifread", "locked.gif", "the file cannot be read" },
        { "gifread", "pipe.gif", "it is not a regular file" },
        { "xbmread", "pipe.gif", "it is not a regular file" },
        { "pcdread", "folder.gif", "it is not a regular file" },
        { "gifread", "huge.gif", "the picture is too large (beyond the import limits)" },
        { "pcxread", "huge.pcx", "the picture is too large (beyond the import limits)" },
        { "xbmread", "huge.xbm", "the picture is too large (beyond the import limits)" },
        { "gifread", "cut.gif", "the data is damaged or not of the module's format" },
        { "xbmread", "cut.xbm", "the data is damaged or not of the module's format" },
        { "pcdread", "cut.gif", "the data is damaged or not of the module's format" },
    };
    // Root reads every file: the locked one is tried as nobody.
    const std::string aAsUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    for (const Case& r : aCases)
    {
        // GRFIMPORT_BIN must be a string literal, as it is joined to its neighbours at compile
        // time.
        const std::string aCommand = aAsUser + "'" GRFIMPORT_BIN "' " + r.pModule + " '" + File(r.pFile) + "' '" +
                                     File("out.pam") + "'";
        const auto [nStatus, aErrors] = RunCommand(aCommand);
        EXPECT_EQ(nStatus, 1) << aCommand;
        // The whole error output is compared. That works because main passes DrawProgress only
        // when stderr is a terminal, so no progress bar is mixed in.
        EXPECT_EQ(aErrors, std::string("grfimport: cannot import ") + File(r.pFile) + " with " + r.pModule + ": " +
                               r.pReason + "\n");
    }
    // All cases name the same output, and main reaches WritePAM only after IMPORT_DONE, so one
    // look after the loop covers them all.
    EXPECT_FALSE(std::filesystem::exists(File("out.pam")));
}
