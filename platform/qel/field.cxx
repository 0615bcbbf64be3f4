/*
 * Makes edit fields whose text stands for a date or a time. Each field is both an Edit and a
 * formatter that points back to it: setting a value writes its text, and a user's change goes
 * through Modify, where TextModified reads the text back. Text that does not parse leaves the last
 * good value in place, and LoseFocus writes that value out over what was typed. Writing the text
 * calls no Modify, so the two directions do not chase each other.
 */
#include <qel/field.hxx>
#include <qel/app.hxx>
#include <qel/ctrlres.hxx>

#include <vector>

namespace
{
const International& AppInternational()
{
    // Static, so that the reference returned stays valid; it serves while there is no application
    // object.
    static const International aDefault;
    return GetpApp() ? GetpApp()->GetAppInternational() : aDefault;
}

// The runs of digits of a text; false when there are more than nMax or one is too long.
bool SplitNumbers(const String& rText, std::vector<uint32_t>& rNumbers, size_t nMax)
{
    rNumbers.clear();
    bool bInNumber = false;
    uint32_t nDigits = 0;
    for (uint16_t i = 0; i < rText.Len(); ++i)
    {
        char c = rText.GetChar(i);
        if (c >= '0' && c <= '9')
        {
            if (!bInNumber)
            {
                // Refuses as soon as one number too many begins, so a date with a fourth number
                // fails.
                if (rNumbers.size() == nMax)
                    return false;
                rNumbers.push_back(0);
                bInNumber = true;
                nDigits = 0;
            }
            // Leading zeros count as digits too. The limit keeps each number at 9999 or less, so
            // the casts to 16 bits in ParseDate lose nothing, and a date typed without separators,
            // such as 31122001, is refused.
            if (++nDigits > 4)
                return false;
            rNumbers.back() = rNumbers.back() * 10 + uint32_t(c - '0');
        }
        else
            bInNumber = false;
    }
    return true;
}

// Steps one day forward for a positive nDir, otherwise one day back, carrying into month and year:
// 31 December 2001 goes to 1 January 2002, and 1 March 2024 goes back to 29 February. The first
// day of year 0 has no day before it and is returned unchanged.
Date NextDay(const Date& r, int nDir)
{
    uint16_t nDay = r.GetDay(), nMonth = r.GetMonth(), nYear = r.GetYear();
    if (nDir > 0)
    {
        if (nDay < r.GetDaysInMonth())
            return Date(uint16_t(nDay + 1), nMonth, nYear);
        return nMonth < 12 ? Date(1, uint16_t(nMonth + 1), nYear) : Date(1, 1, uint16_t(nYear + 1));
    }
    if (nDay > 1)
        return Date(uint16_t(nDay - 1), nMonth, nYear);
    if (nMonth > 1)
    {
        Date a(1, uint16_t(nMonth - 1), nYear);
        return Date(a.GetDaysInMonth(), uint16_t(nMonth - 1), nYear);
    }
    return nYear > 0 ? Date(31, 12, uint16_t(nYear - 1)) : r;
}
}

// --- DateFormatter ----------------------------------------------------------------------------------

DateFormatter::DateFormatter(Edit* pEditField) : pField(pEditField)
{
}

void DateFormatter::SetDate(const Date& rDate)
{
    aDate = rDate;
    Reformat();
}

void DateFormatter::Reformat()
{
    pField->SetText(AppInternational().GetDate(aDate));
}

bool DateFormatter::ParseDate(const String& rText, const International& rIntl, Date& rDate)
{
    std::vector<uint32_t> aNum;
    if (!SplitNumbers(rText, aNum, 3) || aNum.size() != 3)
        return false;
    // Where the month stands is read off the language's own writing of 31 December.
    bool bMonthFirst = rIntl.GetDate(Date(20011231)).Copy(0, 2) == String("12");
    uint32_t nDay = bMonthFirst ? aNum[1] : aNum[0];
    uint32_t nMonth = bMonthFirst ? aNum[0] : aNum[1];
    uint32_t nYear = aNum[2];
    // Two-digit years fall between 1950 and 2049: 49 gives 2049 and 50 gives 1950.
    if (nYear < 100)
        nYear += nYear < 50 ? 2000 : 1900;
    Date aNew{uint16_t(nDay), uint16_t(nMonth), uint16_t(nYear)};
    if (nDay > 31 || nMonth > 12 || !aNew.IsValid())
        return false;
    // Written only on success, so a caller's date survives text that does not parse.
    rDate = aNew;
    return true;
}

void DateFormatter::TextModified()
{
    // Runs on each change, so half-typed text may already count: 31.12.20 sets the year 2020 until
    // more digits follow.
    Date aNew;
    if (ParseDate(pField->GetText(), AppInternational(), aNew))
        aDate = aNew;
}

// --- TimeFormatter ----------------------------------------------------------------------------------

TimeFormatter::TimeFormatter(Edit* pEditField) : pField(pEditField), aTime(int32_t(0))
{
}

void TimeFormatter::SetTime(const Time& rTime)
{
    aTime = rTime;
    Reformat();
}

void TimeFormatter::SetFormat(TimeFieldFormat eNewFormat)
{
    eFormat = eNewFormat;
    Reformat();
}

void TimeFormatter::Reformat()
{
    // Seconds are shown for formats other than TIMEF_NONE, hundredths only for TIMEF_100TH_SEC.
    pField->SetText(AppInternational().GetTime(aTime, eFormat != TIMEF_NONE, eFormat == TIMEF_100TH_SEC));
}

bool TimeFormatter::ParseTime(const String& rText, Time& rTime)
{
    std::vector<uint32_t> aNum;
    if (!SplitNumbers(rText, aNum, 4) || aNum.size() < 2)
        return false;
    // Hours and minutes are required and the rest counts as 0, so 9:05 becomes 9, 5, 0, 0.
    aNum.resize(4, 0);
    if (aNum[0] > 23 || aNum[1] > 59 || aNum[2] > 59 || aNum[3] > 99)
        return false;
    rTime = Time(aNum[0], aNum[1], aNum[2], aNum[3]);
    return true;
}

void TimeFormatter::TextModified()
{
    Time aNew(int32_t(0));
    if (ParseTime(pField->GetText(), aNew))
        aTime = aNew;
}

// --- DateField --------------------------------------------------------------------------------------

DateField::DateField(Window* pParent, WinBits nStyle) : Edit(pParent, nStyle), DateFormatter(this)
{
    SetDate(Date());
}

DateField::DateField(Window* pParent, const ResId& rResId) : Edit(pParent, WinBits(0)), DateFormatter(this)
{
    ResNode r;
    ApplyControlResource(*this, rResId, "datefield", r);
    if (r.GetAttr("maxlen"))
        SetMaxTextLen(uint16_t(r.GetInt("maxlen")));
    // Comes last, so the date's text replaces whatever text the field had, clipped to the limit
    // just set.
    SetDate(r.GetAttr("date") ? Date(uint32_t(r.GetInt("date"))) : Date());
}

void DateField::Modify()
{
    // The value is read first, so that a modify handler asking for the date gets the new one.
    TextModified();
    Edit::Modify();
}

void DateField::LoseFocus()
{
    Reformat();
    Edit::LoseFocus();
}

void DateField::KeyInput(const KeyEvent& rEvent)
{
    uint16_t nCode = rEvent.GetKeyCode().GetCode();
    if ((nCode == KEY_UP || nCode == KEY_DOWN) && !rEvent.GetKeyCode().GetModifier() && !(GetStyle() & WB_READONLY))
    {
        SetDate(NextDay(GetDate(), nCode == KEY_UP ? 1 : -1));
        Edit::Modify();   // the value is already set: no reading back
        return;
    }
    Edit::KeyInput(rEvent);
}

// --- TimeField --------------------------------------------------------------------------------------

TimeField::TimeField(Window* pParent, WinBits nStyle) : Edit(pParent, nStyle), TimeFormatter(this)
{
    Reformat();
}

TimeField::TimeField(Window* pParent, const ResId& rResId) : Edit(pParent, WinBits(0)), TimeFormatter(this)
{
    ResNode r;
    ApplyControlResource(*this, rResId, "timefield", r);
    if (r.GetAttr("maxlen"))
        SetMaxTextLen(uint16_t(r.GetInt("maxlen")));
    if (r.GetAttr("format"))
        SetFormat(TimeFieldFormat(r.GetInt("format")));
    // Follows SetFormat, so the text is written once more with the final value in the chosen
    // format.
    SetTime(Time(r.GetInt("time")));
}

void TimeField::Modify()
{
    TextModified();
    Edit::Modify();
}

void TimeField::LoseFocus()
{
    Reformat();
    Edit::LoseFocus();
}

void TimeField::KeyInput(const KeyEvent& rEvent)
{
    uint16_t nCode = rEvent.GetKeyCode().GetCode();
    if ((nCode == KEY_UP || nCode == KEY_DOWN) && !rEvent.GetKeyCode().GetModifier() && !(GetStyle() & WB_READONLY))
    {
        Time a = GetTime();
        // Works in minutes of the day, which keeps seconds and hundredths out of the step.
        int32_t nMinutes = (a.GetHour() % 24) * 60 + a.GetMin() + (nCode == KEY_UP ? 1 : -1);
        // The added day keeps the remainder from being negative: Down at 0:00 gives -1, then 1439,
        // which is 23:59; Up at 23:59 gives 1440, then 0.
        nMinutes = (nMinutes + 24 * 60) % (24 * 60);
        SetTime(Time(uint32_t(nMinutes / 60), uint32_t(nMinutes % 60), a.GetSec(), a.Get100Sec()));
        // The override above would read the text back, and without seconds in the text it would
        // set them to 0.
        Edit::Modify();
        return;
    }
    Edit::KeyInput(rEvent);
}
