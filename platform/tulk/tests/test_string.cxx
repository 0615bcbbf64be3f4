#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tulk/string.hxx>

TEST(String, CompareAnswersGreaterWhenThisSortsAfter)
{
    struct Case { const char* a; const char* b; StringCompare expected; };
    const Case aCases[] = {
        {"b", "a", COMPARE_GREATER},
        {"a", "b", COMPARE_LESS},
        {"abc", "abc", COMPARE_EQUAL},
        {"ab", "abc", COMPARE_LESS},      // a prefix sorts first
        {"", "a", COMPARE_LESS},
        {"\xE4", "z", COMPARE_GREATER},   // bytes compare unsigned
        {"B", "a", COMPARE_LESS},         // byte order, not case-folded
    };
    for (const Case& c : aCases)
    {
        EXPECT_EQ(String(c.a).Compare(String(c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(String(c.a) < String(c.b), c.expected == COMPARE_LESS) << c.a;
        EXPECT_EQ(String(c.a) > String(c.b), c.expected == COMPARE_GREATER) << c.a;
    }
}

TEST(String, Tokens)
{
    struct Case { const char* text; uint16_t count; };
    // The count is the number of separators plus one, except that an empty text has no token at
    // all.
    const Case aCases[] = {{"", 0}, {"a", 1}, {"a;b", 2}, {"a;;b", 3}, {";", 2}, {"a;", 2}};
    for (const Case& c : aCases)
        EXPECT_EQ(String(c.text).GetTokenCount(';'), c.count) << '"' << c.text << '"';

    String s("x;;yz;");
    EXPECT_EQ(s.GetToken(0), "x");
    EXPECT_EQ(s.GetToken(1), "");
    EXPECT_EQ(s.GetToken(2), "yz");
    EXPECT_EQ(s.GetToken(3), "");
    // An index past the last token gives an empty string too, just like the existing empty token
    // 3, so the result alone can't tell the two apart.
    EXPECT_EQ(s.GetToken(9), "");
    EXPECT_EQ(String("a b").GetToken(1, ' '), "b");
}

TEST(String, NumbersBothWays)
{
    EXPECT_EQ(String(int32_t(-42)), "-42");
    EXPECT_EQ(String(uint32_t(4294967295u)), "4294967295");
    EXPECT_EQ(String(uint16_t(65535)), "65535");
    EXPECT_EQ(String('x'), "x");

    struct Case { const char* text; int32_t i32; uint32_t u32; uint16_t u16; };
    // Leading blanks are skipped and digits are read up to the first other character. The value is
    // then limited to the target type: "70000" fits 32 bits but stops at 65535 in 16, and negative
    // numbers become 0 when unsigned.
    const Case aCases[] = {
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"12abc", 12, 12, 12},
        {"  7", 7, 7, 7},
        {"-5", -5, 0, 0},
        {"99999999999", INT32_MAX, UINT32_MAX, UINT16_MAX},
        {"-99999999999", INT32_MIN, 0, 0},
        {"70000", 70000, 70000, UINT16_MAX},
    };
    for (const Case& c : aCases)
    {
        String s(c.text);
        EXPECT_EQ(s.ToInt32(), c.i32) << c.text;
        EXPECT_EQ(s.ToUInt32(), c.u32) << c.text;
        EXPECT_EQ(s.ToUInt16(), c.u16) << c.text;
    }
}

TEST(String, EditingKeepsBytesAndBounds)
{
    String s("Hello");
    s.Insert(String(", world"), STRING_LEN);
    EXPECT_EQ(s, "Hello, world");
    s.Insert('>', 0);
    EXPECT_EQ(s, ">Hello, world");
    EXPECT_EQ(s.Copy(1, 5), "Hello");
    EXPECT_EQ(s.Copy(8), "world");
    EXPECT_EQ(s.Copy(200), "");
    // Without a count, everything from position 6 on is removed.
    s.Erase(6);
    EXPECT_EQ(s, ">Hello");
    s.Erase(0, 1);
    EXPECT_EQ(s.Search('l'), 2);
    EXPECT_EQ(s.Search('l', 4), STRING_NOTFOUND);
    EXPECT_EQ(s.Search(String("llo")), 2);
    EXPECT_EQ(s.SearchBackward('l'), 3);
    s.SetChar(0, 'J');
    s.SetChar(99, 'X');   // out of range: nothing
    EXPECT_EQ(s, "Jello");
    EXPECT_EQ(s.GetChar(99), 0);

    // Inserting a text into itself.
    String t("ab");
    // The source is also the target, so its bytes must not be disturbed while room is made: a,
    // then ab, then b.
    t.Insert(t, 1);
    EXPECT_EQ(t, "aabb");
    t += t;
    EXPECT_EQ(t, "aabbaabb");

    // Embedded NULs are ordinary bytes.
    String n("a\0b", 3);
    EXPECT_EQ(n.Len(), 3);
    EXPECT_NE(n, String("a"));
    EXPECT_TRUE(n != "a");
    EXPECT_FALSE(n == "a");
    EXPECT_TRUE(String("a") == "a" && "a" == String("a") && String() == "" && String() == nullptr);
    EXPECT_TRUE(String("ab") != "a" && String("a") != "ab");
}

TEST(String, LengthIsCappedAtSixteenBits)
{
    String s;
    String aChunk(std::string(1000, 'x').c_str());
    // 70 chunks make 70000 bytes, more than 16 bits can count. The length must stop at its maximum
    // and not wrap round to 4464.
    for (int i = 0; i < 70; ++i)
        s += aChunk;
    EXPECT_EQ(s.Len(), STRING_MAXLEN);
    s += 'y';
    EXPECT_EQ(s.Len(), STRING_MAXLEN);
    EXPECT_EQ(s.GetChar(STRING_MAXLEN - 1), 'x');
    // A C text is compared as the String it would make: cut at the same length.
    std::string aLong(70000, 'x');
    EXPECT_TRUE(String(aLong.c_str()) == aLong.c_str());
}

TEST(String, CaseBlanksAndLetters)
{
    String s("  Abc\xE4 1 ");
    EXPECT_EQ(String(s).ToUpper(), "  ABC\xE4 1 ");
    EXPECT_EQ(String(s).ToLower(), "  abc\xE4 1 ");
    EXPECT_EQ(String(s).EraseLeadingChars(), "Abc\xE4 1 ");
    EXPECT_EQ(String(s).EraseTrailingChars(), "  Abc\xE4 1");
    EXPECT_EQ(String(s).EraseAllChars(), "Abc\xE4" "1");
    EXPECT_EQ(String("xxaxx").EraseAllChars('x'), "a");

    EXPECT_TRUE(String("Stra\xC3\x9F" "e").IsAlpha());   // UTF-8 characters
    EXPECT_FALSE(String("a\xC3\x97" "b").IsAlpha());     // the multiplication sign
    EXPECT_FALSE(String("Stra\xDF" "e").IsAlpha());       // a byte that is no UTF-8
    EXPECT_TRUE(String("M\xC3\xBCller1").IsAlphaNumeric());
    EXPECT_FALSE(String("R2D2").IsAlpha());
    EXPECT_TRUE(String("R2D2").IsAlphaNumeric());
    EXPECT_FALSE(String("R2-D2").IsAlphaNumeric());
}

// Each case: bytes, and the characters a reader walks over (code point, bytes taken).
TEST(String, Utf8CharactersAndBytesOfNoCharacter)
{
    struct Step { uint32_t nChar; size_t nBytes; };
    struct Case { std::string aBytes; std::vector<Step> aSteps; };
    const Case aCases[] = {
        {"a\xC3\xA9", {{'a', 1}, {0xE9, 2}}},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", {{0x20AC, 3}, {0x1F600, 4}}},
        {"\xFF\xC3", {{UTF8_REPLACEMENT, 1}, {UTF8_REPLACEMENT, 1}}},        // no lead; cut short
        {"\x80z", {{UTF8_REPLACEMENT, 1}, {'z', 1}}},                        // a stray continuation
        {"\xC0\xAF", {{UTF8_REPLACEMENT, 1}, {UTF8_REPLACEMENT, 1}}},        // overlong '/'
        {"\xED\xA0\x80", {{UTF8_REPLACEMENT, 1}, {UTF8_REPLACEMENT, 1}, {UTF8_REPLACEMENT, 1}}},  // surrogate
        {"\xF4\x90\x80\x80", {{UTF8_REPLACEMENT, 1}, {UTF8_REPLACEMENT, 1}, {UTF8_REPLACEMENT, 1}, {UTF8_REPLACEMENT, 1}}},
        {"\xE2\x82" "a", {{UTF8_REPLACEMENT, 1}, {UTF8_REPLACEMENT, 1}, {'a', 1}}},
        {"\xEF\xBF\xBD", {{0xFFFD, 3}}},                                     // a real U+FFFD is valid
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.aBytes);
        String aText(c.aBytes.data(), uint16_t(c.aBytes.size()));
        std::vector<uint16_t> aStarts;
        size_t nPos = 0;
        for (const Step& s : c.aSteps)
        {
            size_t nBytes = 0;
            EXPECT_EQ(Utf8CharAt(c.aBytes.data(), c.aBytes.size(), nPos, nBytes), s.nChar);
            EXPECT_EQ(nBytes, s.nBytes);
            EXPECT_EQ(Utf8NextPos(aText, uint16_t(nPos)), nPos + s.nBytes);
            aStarts.push_back(uint16_t(nPos));
            nPos += s.nBytes;
        }
        EXPECT_EQ(nPos, c.aBytes.size());
        // Walking back stops at the same places.
        uint16_t nBack = aText.Len();
        for (size_t i = aStarts.size(); i-- > 0;)
        {
            nBack = Utf8PrevPos(aText, nBack);
            EXPECT_EQ(nBack, aStarts[i]);
        }
        bool bValid = true;
        for (const Step& s : c.aSteps)
            bValid = bValid && !(s.nChar == UTF8_REPLACEMENT && s.nBytes == 1);
        EXPECT_EQ(Utf8IsValid(aText), bValid);
    }
    size_t nBytes = 7;
    EXPECT_EQ(Utf8CharAt("a", 1, 1, nBytes), 0u);
    EXPECT_EQ(nBytes, 0u);

    std::string aOut;
    for (uint32_t c : {0x41u, 0xE9u, 0x20ACu, 0x1F600u, 0xD800u, 0x110000u})
        Utf8Append(aOut, c);
    EXPECT_EQ(aOut, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}
