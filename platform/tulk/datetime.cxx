/*
 * Stores dates and times as decimal-packed integers, so that fields are read and replaced by
 * division and remainder by powers of ten. The default constructors of Date and Time take their
 * value from DateTimeClock, which answers either the system's local time or a fixed moment shared
 * by the whole process. Setters replace one field and don't correct the others, so a Date can hold
 * an impossible day until IsValid is asked.
 */
#include <tulk/datetime.hxx>

#include <atomic>
#include <ctime>
#include <sys/time.h>

namespace
{
    std::atomic<bool> gbFixed{false};
    std::atomic<uint32_t> gnFixedDate{0};
    std::atomic<uint32_t> gnFixedTime{0};
}

void DateTimeClock::SetFixed(uint32_t nYYYYMMDD, uint32_t nHHMMSSCC)
{
    gnFixedDate = nYYYYMMDD;
    gnFixedTime = nHHMMSSCC;
    // Set last, so a thread that sees the flag also finds the values stored before it.
    gbFixed = true;
}

void DateTimeClock::Reset()
{
    gbFixed = false;
}

bool DateTimeClock::IsFixed()
{
    return gbFixed;
}

void DateTimeClock::Now(uint32_t& rYYYYMMDD, uint32_t& rHHMMSSCC)
{
    if (gbFixed)
    {
        rYYYYMMDD = gnFixedDate;
        rHHMMSSCC = gnFixedTime;
        return;
    }
    struct timeval aNow;
    gettimeofday(&aNow, nullptr);
    struct tm aTm;
    time_t nSec = aNow.tv_sec;
    localtime_r(&nSec, &aTm);
    // tm_year counts from 1900 and tm_mon from 0: 5 March 2024 gives 20240305.
    rYYYYMMDD = static_cast<uint32_t>((aTm.tm_year + 1900) * 10000 + (aTm.tm_mon + 1) * 100 + aTm.tm_mday);
    // Microseconds are cut to hundredths: 14:07:09.25 gives 14070925.
    rHHMMSSCC = static_cast<uint32_t>(aTm.tm_hour * 1000000 + aTm.tm_min * 10000 + aTm.tm_sec * 100 +
                                      aNow.tv_usec / 10000);
}

Date::Date()
{
    uint32_t nTime;
    DateTimeClock::Now(mnDate, nTime);
}

Date::Date(uint16_t nDay, uint16_t nMonth, uint16_t nYear)
    : mnDate(static_cast<uint32_t>(nYear) * 10000 + (nMonth % 100) * 100u + (nDay % 100))
{
}

void Date::SetDay(uint16_t nDay)
{
    mnDate = mnDate - GetDay() + (nDay % 100);
}

void Date::SetMonth(uint16_t nMonth)
{
    // The day isn't adjusted: 20240131 with month 2 becomes 20240231, which IsValid refuses.
    mnDate = mnDate - GetMonth() * 100u + (nMonth % 100) * 100u;
}

void Date::SetYear(uint16_t nYear)
{
    mnDate = mnDate % 10000 + static_cast<uint32_t>(nYear) * 10000;
}

bool Date::IsLeapYear() const
{
    uint32_t y = GetYear();
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

uint16_t Date::GetDaysInMonth() const
{
    static const uint16_t aDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint16_t m = GetMonth();
    // The 0 also makes IsValid fail for a bad month, as no day can be within it.
    if (m < 1 || m > 12)
        return 0;
    return m == 2 && IsLeapYear() ? 29 : aDays[m - 1];
}

bool Date::IsValid() const
{
    return GetYear() > 0 && GetDay() >= 1 && GetDay() <= GetDaysInMonth();
}

uint16_t Date::GetDayOfWeek() const
{
    // Days since 0001-01-01 (a Monday) in the proleptic Gregorian calendar.
    int64_t y = GetYear() - 1;
    // Whole days in the years before this one, with Monday as 0. For 1 January 2024, y is 2023 and
    // the sum 738395 + 505 - 20 + 5 = 738885 divides by 7, a Monday.
    int64_t nDays = y * 365 + y / 4 - y / 100 + y / 400;
    static const uint16_t aBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    uint16_t m = GetMonth();
    // The leap day counts only from March on; a month out of range adds nothing.
    if (m >= 1 && m <= 12)
        nDays += aBefore[m - 1] + (m > 2 && IsLeapYear() ? 1 : 0);
    nDays += GetDay() ? GetDay() - 1 : 0;
    return static_cast<uint16_t>(nDays % 7);
}

Time::Time()
{
    uint32_t nDate, nTime;
    DateTimeClock::Now(nDate, nTime);
    mnTime = static_cast<int32_t>(nTime);
}

Time::Time(uint32_t nHour, uint32_t nMin, uint32_t nSec, uint32_t n100Sec)
{
    // Carry overflowing parts upwards, as a duration would.
    nSec += n100Sec / 100;
    // 0:59:59 with 150 hundredths carries through every part to 1:00:00.50, stored as 1000050.
    // Hours aren't wrapped at 24.
    n100Sec %= 100;
    nMin += nSec / 60;
    nSec %= 60;
    nHour += nMin / 60;
    nMin %= 60;
    mnTime = static_cast<int32_t>(nHour * 1000000 + nMin * 10000 + nSec * 100 + n100Sec);
}

namespace
{
    // Negated as unsigned, because the lowest int32_t has no positive counterpart.
    uint32_t Magnitude(int32_t n) { return n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n); }

    // Puts the fields together again under the old value's sign: -1300000 (minus 1:30) with minute
    // 45 becomes -1450000. Zero carries no sign, so rebuilding from it gives a positive time.
    int32_t Rebuild(int32_t nOld, uint32_t nHour, uint32_t nMin, uint32_t nSec, uint32_t n100)
    {
        int32_t n = static_cast<int32_t>(nHour * 1000000 + nMin * 10000 + nSec * 100 + n100);
        return nOld < 0 ? -n : n;
    }
}

// The getters answer fields of the magnitude; the sign shows only in mnTime.
uint16_t Time::GetHour() const { return static_cast<uint16_t>(Magnitude(mnTime) / 1000000); }
uint16_t Time::GetMin() const { return static_cast<uint16_t>((Magnitude(mnTime) / 10000) % 100); }
uint16_t Time::GetSec() const { return static_cast<uint16_t>((Magnitude(mnTime) / 100) % 100); }
uint16_t Time::Get100Sec() const { return static_cast<uint16_t>(Magnitude(mnTime) % 100); }

void Time::SetHour(uint16_t n) { mnTime = Rebuild(mnTime, n, GetMin(), GetSec(), Get100Sec()); }
// Unlike the constructor, the setters don't carry: minute 75 is stored as 75, and the remainder
// only keeps it within its two digits.
void Time::SetMin(uint16_t n) { mnTime = Rebuild(mnTime, GetHour(), n % 100, GetSec(), Get100Sec()); }
void Time::SetSec(uint16_t n) { mnTime = Rebuild(mnTime, GetHour(), GetMin(), n % 100, Get100Sec()); }
void Time::Set100Sec(uint16_t n) { mnTime = Rebuild(mnTime, GetHour(), GetMin(), GetSec(), n % 100); }
