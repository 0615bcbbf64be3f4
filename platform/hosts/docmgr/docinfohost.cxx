/*
 * Builds a DocInfo from what the system knows of one file. ReadFileDocInfo opens the file to prove
 * it can be read, takes size, times and owner from statx, and then fills the descriptive fields
 * from extended attributes; the helpers convert times and owner numbers and fetch attributes. A
 * missing attribute gives an empty field and not a failure, while a file that can't be opened or
 * isn't regular gives null.
 */
#include "docinfohost.hxx"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
// Longer values are cut: the list and the information file keep far less.
constexpr size_t MAX_ATTRIBUTE = 4096;

bool ReadAttribute(const char* pPath, const char* pName, String& rValue)
{
    std::vector<char> aBuffer(MAX_ATTRIBUTE);
    ssize_t nLen = getxattr(pPath, pName, aBuffer.data(), aBuffer.size());
    // ERANGE means the value is larger than the buffer: ask for its size with a zero length, then
    // read again with a buffer that fits.
    if (nLen < 0 && errno == ERANGE)
    {
        ssize_t nFull = getxattr(pPath, pName, nullptr, 0);
        if (nFull <= 0)
            return false;
        aBuffer.resize(size_t(nFull));
        nLen = getxattr(pPath, pName, aBuffer.data(), aBuffer.size());
    }
    if (nLen < 0)
        return false;
    // Cut first, then drop trailing zero bytes; the limit also keeps the length within uint16_t.
    size_t nKeep = std::min(size_t(nLen), MAX_ATTRIBUTE);
    while (nKeep > 0 && aBuffer[nKeep - 1] == '\0')
        nKeep--;
    rValue = String(aBuffer.data(), uint16_t(nKeep));
    return true;
}

void SetLocalTime(const struct timespec& rTime, Date& rDate, Time& rClock)
{
    struct tm aLocal;
    time_t nSeconds = rTime.tv_sec;
    if (!localtime_r(&nSeconds, &aLocal))
        return;
    // struct tm counts months from 0 and years from 1900: month 0 and year 95 become 1 and 1995.
    rDate = Date(uint16_t(aLocal.tm_mday), uint16_t(aLocal.tm_mon + 1), uint16_t(aLocal.tm_year + 1900));
    // Nanoseconds become hundredths of a second: 250000000 / 10000000 = 25.
    rClock = Time(uint32_t(aLocal.tm_hour), uint32_t(aLocal.tm_min), uint32_t(aLocal.tm_sec),
                  uint32_t(rTime.tv_nsec / 10000000));
}

String OwnerName(uid_t nUid)
{
    struct passwd aEntry;
    struct passwd* pFound = nullptr;
    char aBuffer[1024];
    if (getpwuid_r(nUid, &aEntry, aBuffer, sizeof(aBuffer), &pFound) == 0 && pFound)
        return String(pFound->pw_name);
    return String(uint32_t(nUid));
}
}

DocInfo* ReadFileDocInfo(const DirEntry& rEntry)
{
    String aPath = rEntry.GetFull();
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the regular-file test
    // below then rejects the pipe.
    int nFd = ::open(aPath.GetStr(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (nFd < 0)
        return nullptr;
    struct statx aStat;
    bool bRegular = statx(nFd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &aStat) == 0 &&
                    S_ISREG(aStat.stx_mode);
    ::close(nFd);
    if (!bRegular)
        return nullptr;

    auto pInfo = std::make_unique<DocInfo>();
    pInfo->aEntry = rEntry;
    // Sizes from 0xFFFFFFFF up are held at 0xFFFFFFFE, so the field never wraps round or holds
    // 0xFFFFFFFF.
    pInfo->nSize = aStat.stx_size >= 0xFFFFFFFFull ? 0xFFFFFFFE : uint32_t(aStat.stx_size);
    struct timespec aModified = {time_t(aStat.stx_mtime.tv_sec), long(aStat.stx_mtime.tv_nsec)};
    // Without a birth time the file system knows no creation: the last change stands in.
    struct timespec aCreated = aModified;
    if (aStat.stx_mask & STATX_BTIME)
        aCreated = {time_t(aStat.stx_btime.tv_sec), long(aStat.stx_btime.tv_nsec)};
    SetLocalTime(aCreated, pInfo->aCreatedDate, pInfo->aCreatedTime);
    SetLocalTime(aModified, pInfo->aModifiedDate, pInfo->aModifiedTime);
    // Never printed: the printed values equal the created ones.
    pInfo->aPrintedDate = pInfo->aCreatedDate;
    pInfo->aPrintedTime = pInfo->aCreatedTime;
    pInfo->aCreatedBy = OwnerName(aStat.stx_uid);
    pInfo->aModifiedBy = String();
    pInfo->aPrintedBy = String();

    const char* pPath = aPath.GetStr();
    if (!ReadAttribute(pPath, "user.dublincore.title", pInfo->aTitle))
        pInfo->aTitle = String();
    if (!ReadAttribute(pPath, "user.dublincore.subject", pInfo->aTopic))
        pInfo->aTopic = String();
    if (!ReadAttribute(pPath, "user.xdg.tags", pInfo->aKeywords))
        pInfo->aKeywords = String();
    if (!ReadAttribute(pPath, "user.xdg.comment", pInfo->aComment))
        pInfo->aComment = String();
    for (String& rUser : pInfo->aUserField)
        rUser = String();
    // The caller owns the result and must delete it.
    return pInfo.release();
}
