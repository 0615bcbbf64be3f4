#ifndef QEL_PRINTER_HXX
#define QEL_PRINTER_HXX

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <tulk/string.hxx>
#include <qel/outdev.hxx>

// A printer: an OutputDevice whose pages become a PDF file. It measures and maps like every
// other device (96 pixels an inch, so the map modes give real lengths on paper, and the text
// engine's faces, so text is as wide as on the screen). The paper is A4; the output area is the
// paper less a half-inch margin on every side, and pixel (0,0) is its top left.
//
// The default printer is set up from the environment:
// - QEL_PRINTER=none: there is no printer (GetName is empty and StartJob fails);
// - QEL_PRINTER_DIR: the folder the jobs' PDF files go to (default: the user's home folder);
//   a job named "List" becomes List.pdf there, or List-2.pdf and so on when that exists
//   (no file is ever replaced);
// - QEL_PRINT_COMMAND: a program and its arguments, split at blanks and run without a shell;
//   the finished PDF's path is added as the last argument. The job is active until the
//   program ends, and AbortJob ends it (and what it started) by its process id.
//
// A job: StartJob, then StartPage ... EndPage for each page, drawing in between, then EndJob
// (or AbortJob at any time). Drawing outside a page goes nowhere. A job without pages writes no
// file. The copies are written one after the other, each whole.
class Printer : public OutputDevice
{
public:
    Printer();
    ~Printer() override;
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Empty when there is no printer.
    const String& GetName() const { return aName; }
    Size GetOutputSizePixel() const override;
    // The whole sheet, margins included.
    Size GetPaperSizePixel() const;

    void SetCopyCount(uint16_t nCopies) { nCopyCount = nCopies ? nCopies : 1; }
    uint16_t GetCopyCount() const { return nCopyCount; }

    // False (with GetLastError set) when there is no printer, a job is active, or the file
    // cannot be created.
    bool StartJob(const String& rJobName);
    bool StartPage();
    bool EndPage();
    // Writes the file and hands it to the print command, if there is one. False when that fails.
    bool EndJob();
    // Drops the job's pages and its file, or ends the print command working on it. False when
    // there is no job to abort.
    bool AbortJob();
    // Between StartJob and EndJob.
    bool IsPrinting() const { return pJob != nullptr; }
    // Printing, or the print command still working on the job.
    bool IsJobActive() const;

    // The file of the last job (empty before the first).
    const std::string& GetJobFile() const { return aJobFile; }
    // The print command's process id while it runs, else 0.
    pid_t GetJobProcessId() const { return nCommandPid; }
    // Why the last StartJob, EndJob or StartPage failed.
    const std::string& GetLastError() const { return aLastError; }

protected:
    DrawTarget* GetOwnDrawTarget() override;

private:
    struct Job;
    bool Fail(const std::string& rWhy);
    bool WriteFile();
    bool RunCommand();
    void ReapCommand(bool bWait) const;
    void DropJob(bool bRemoveFile);

    String aName;
    std::string aFolder;
    std::string aCommand;
    uint16_t nCopyCount = 1;
    std::unique_ptr<Job> pJob;
    std::string aJobFile;
    std::string aLastError;
    mutable pid_t nCommandPid = 0;
};

#endif
