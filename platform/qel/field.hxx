#ifndef QEL_FIELD_HXX
#define QEL_FIELD_HXX

#include <cstdint>
#include <tulk/datetime.hxx>
#include <tulk/string.hxx>
#include <qel/edit.hxx>
#include <qel/intl.hxx>

// The formatter parts of the date and time fields keep a value and show it in their field's
// text the way the application's International writes it. What the user types becomes the
// value as soon as it reads as a valid date or time; text that does not keeps the last valid
// value, and the field shows that value again when it loses the focus. Setting a value by
// program calls no handler.

class DateFormatter
{
public:
    virtual ~DateFormatter() = default;

    void SetDate(const Date& rDate);
    Date GetDate() const { return aDate; }
    // Writes the value into the field's text.
    void Reformat();
    // Reads a text as International writes dates (the order of day, month and year follows
    // its language; any non-digit separates; a two-digit year is taken as 1950 to 2049).
    static bool ParseDate(const String& rText, const International& rIntl, Date& rDate);

protected:
    explicit DateFormatter(Edit* pEditField);
    // The user changed the field's text.
    void TextModified();

private:
    Edit* pField;
    Date aDate;
};

// Time formats: hours and minutes; with seconds; with seconds and hundredths.
typedef uint16_t TimeFieldFormat;
constexpr TimeFieldFormat TIMEF_NONE = 0;
constexpr TimeFieldFormat TIMEF_SEC = 1;
constexpr TimeFieldFormat TIMEF_100TH_SEC = 2;

// The format decides only what is shown: the value keeps the seconds and hundredths it was
// given until the user types another time.
class TimeFormatter
{
public:
    virtual ~TimeFormatter() = default;

    void SetTime(const Time& rTime);
    Time GetTime() const { return aTime; }
    void SetFormat(TimeFieldFormat eFormat);
    TimeFieldFormat GetFormat() const { return eFormat; }
    void Reformat();
    // Reads "h:mm", "h:mm:ss" and "h:mm:ss.cc" (or ",cc"), any non-digit separating.
    static bool ParseTime(const String& rText, Time& rTime);

protected:
    explicit TimeFormatter(Edit* pEditField);
    void TextModified();

private:
    Edit* pField;
    Time aTime;
    TimeFieldFormat eFormat = TIMEF_NONE;
};

// A one-line field for a date; it starts with today. Up and Down change the date by a day as a
// user change. Resource kind "datefield", attribute "date yyyymmdd".
class DateField : public Edit, public DateFormatter
{
public:
    DateField(Window* pParent, WinBits nStyle = 0);
    DateField(Window* pParent, const ResId& rResId);

    void Modify() override;
    void LoseFocus() override;
    void KeyInput(const KeyEvent& rEvent) override;
};

// A one-line field for a time of day; it starts with 00:00. Up and Down change it by a minute
// as a user change. Resource kind "timefield", attributes "time hhmmsscc" and "format n".
class TimeField : public Edit, public TimeFormatter
{
public:
    TimeField(Window* pParent, WinBits nStyle = 0);
    TimeField(Window* pParent, const ResId& rResId);

    void Modify() override;
    void LoseFocus() override;
    void KeyInput(const KeyEvent& rEvent) override;
};

#endif
