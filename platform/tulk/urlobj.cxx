/*
 * Splits a URL into lower-case scheme, host, path and query, and decodes the path's last segment
 * on request. SetURL cuts in a fixed order, scheme, fragment, query, then authority, so that each
 * search sees only what the earlier cuts left. GetLastName works on the path stored by the last
 * SetURL and yields an empty string while the error flag is set.
 */
#include <tulk/urlobj.hxx>

namespace
{
    bool IsSchemeChar(char c, bool bFirst)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
        return !bFirst && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
    }
}

INetURLObject::INetURLObject() = default;

INetURLObject::INetURLObject(const String& rURL)
{
    SetURL(rURL);
}

bool INetURLObject::SetURL(const String& rURL)
{
    maURL = rURL;
    maScheme = maHost = maPath = maQuery = String();
    // The flag falls only at the very end; a failed call leaves the full text in maURL and the
    // parts empty.
    mbError = true;

    uint16_t nColon = rURL.Search(':');
    if (nColon == STRING_NOTFOUND || nColon == 0)
        return false;
    for (uint16_t i = 0; i < nColon; ++i)
        if (!IsSchemeChar(rURL.GetChar(i), i == 0))
            return false;
    maScheme = rURL.Copy(0, nColon);
    maScheme.ToLower();

    uint16_t nPos = nColon + 1;
    String aRest = rURL.Copy(nPos);
    // The fragment is no part of the resource.
    uint16_t nHash = aRest.Search('#');
    if (nHash != STRING_NOTFOUND)
        aRest.Erase(nHash);
    // Searched after the fragment is gone, so the '?' in "a#b?c" starts no query.
    uint16_t nQuery = aRest.Search('?');
    if (nQuery != STRING_NOTFOUND)
    {
        maQuery = aRest.Copy(nQuery + 1);
        aRest.Erase(nQuery);
    }
    if (aRest.Len() >= 2 && aRest.GetChar(0) == '/' && aRest.GetChar(1) == '/')
    {
        // The search starts behind the two slashes: "//host/a" gives 6, and Copy(2, 4) yields
        // "host".
        uint16_t nSlash = aRest.Search('/', 2);
        String aAuthority = aRest.Copy(2, nSlash == STRING_NOTFOUND ? STRING_LEN : nSlash - 2);
        // user:password@host:port keeps only the host
        uint16_t nAt = aAuthority.SearchBackward('@');
        if (nAt != STRING_NOTFOUND)
            aAuthority.Erase(0, nAt + 1);
        uint16_t nPortColon = aAuthority.SearchBackward(':');
        if (nPortColon != STRING_NOTFOUND && aAuthority.Search(']') == STRING_NOTFOUND)
            aAuthority.Erase(nPortColon);
        maHost = aAuthority;
        maPath = nSlash == STRING_NOTFOUND ? String() : aRest.Copy(nSlash);
    }
    else
        maPath = aRest;
    mbError = false;
    return true;
}

String INetURLObject::GetLastName() const
{
    if (mbError || maPath.Len() == 0)
        return String();
    // The segment is cut before decoding, so an escaped slash (%2F) does not split it.
    uint16_t nSlash = maPath.SearchBackward('/');
    String aLast = nSlash == STRING_NOTFOUND ? maPath : maPath.Copy(nSlash + 1);
    String aDecoded;
    for (uint16_t i = 0; i < aLast.Len(); ++i)
    {
        char c = aLast.GetChar(i);
        if (c == '%' && i + 2 < aLast.Len())
        {
            int nHi = HexDigitValue(aLast.GetChar(i + 1));
            int nLo = HexDigitValue(aLast.GetChar(i + 2));
            if (nHi >= 0 && nLo >= 0)
            {
                // "%20" gives 2 * 16 + 0 = 32, a space; an incomplete or non-hex escape is copied
                // as it stands.
                aDecoded += static_cast<char>(nHi * 16 + nLo);
                i += 2;
                continue;
            }
        }
        aDecoded += c;
    }
    return aDecoded;
}
