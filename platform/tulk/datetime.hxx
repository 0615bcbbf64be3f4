#ifndef TULK_DATETIME_HXX
#define TULK_DATETIME_HXX

#include <cstdint>

// "Now" comes from one clock for the whole process: the system's local time, unless a test has
// fixed it. Date() and Time() read it.
class DateTimeClock
{
public:
    // Fixes now to the packed values (yyyymmdd, hhmmsscc) until Reset.
    static void SetFixed(uint32_t nYYYYMMDD, uint32_t nHHMMSSCC);
    static void Reset();
    static bool IsFixed();
    // The current local date and time, packed.
    static void Now(uint32_t& rYYYYMMDD, uint32_t& rHHMMSSCC);
};

// A calendar date, packed as yyyymmdd (day in the lowest two decimal digits). Values are kept as
// given; IsValid tells whether they name a real day.
class Date
{
public:
    Date();                                     // today
    explicit Date(uint32_t nYYYYMMDD) : mnDate(nYYYYMMDD) {}
    Date(uint16_t nDay, uint16_t nMonth, uint16_t nYear);

    void SetDate(uint32_t nYYYYMMDD) { mnDate = nYYYYMMDD; }
    uint32_t GetDate() const { return mnDate; }
    void SetDay(uint16_t nDay);
    void SetMonth(uint16_t nMonth);
    void SetYear(uint16_t nYear);
    uint16_t GetDay() const { return static_cast<uint16_t>(mnDate % 100); }
    uint16_t GetMonth() const { return static_cast<uint16_t>((mnDate / 100) % 100); }
    uint16_t GetYear() const { return static_cast<uint16_t>(mnDate / 10000); }
    uint16_t GetDaysInMonth() const;            // 0 for an invalid month
    uint16_t GetDayOfWeek() const;              // 0 Monday ... 6 Sunday
    bool IsLeapYear() const;
    bool IsValid() const;

    bool operator==(const Date& r) const { return mnDate == r.mnDate; }
    bool operator!=(const Date& r) const { return mnDate != r.mnDate; }
    bool operator<(const Date& r) const { return mnDate < r.mnDate; }
    bool operator>(const Date& r) const { return mnDate > r.mnDate; }
    bool operator<=(const Date& r) const { return mnDate <= r.mnDate; }
    bool operator>=(const Date& r) const { return mnDate >= r.mnDate; }

private:
    uint32_t mnDate;
};

// A time of day, packed as hhmmsscc (hundredths in the lowest two decimal digits); negative
// values are durations before 0.
class Time
{
public:
    Time();                                     // now
    explicit Time(int32_t nHHMMSSCC) : mnTime(nHHMMSSCC) {}
    explicit Time(uint32_t nHHMMSSCC) : mnTime(static_cast<int32_t>(nHHMMSSCC)) {}
    Time(uint32_t nHour, uint32_t nMin, uint32_t nSec = 0, uint32_t n100Sec = 0);

    void SetTime(int32_t nHHMMSSCC) { mnTime = nHHMMSSCC; }
    int32_t GetTime() const { return mnTime; }
    void SetHour(uint16_t n);
    void SetMin(uint16_t n);
    void SetSec(uint16_t n);
    void Set100Sec(uint16_t n);
    uint16_t GetHour() const;
    uint16_t GetMin() const;
    uint16_t GetSec() const;
    uint16_t Get100Sec() const;

    bool operator==(const Time& r) const { return mnTime == r.mnTime; }
    bool operator!=(const Time& r) const { return mnTime != r.mnTime; }
    bool operator<(const Time& r) const { return mnTime < r.mnTime; }
    bool operator>(const Time& r) const { return mnTime > r.mnTime; }
    bool operator<=(const Time& r) const { return mnTime <= r.mnTime; }
    bool operator>=(const Time& r) const { return mnTime >= r.mnTime; }

private:
    int32_t mnTime;
};

#endif
