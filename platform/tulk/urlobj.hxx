#ifndef TULK_URLOBJ_HXX
#define TULK_URLOBJ_HXX

#include <tulk/string.hxx>

// A URL taken apart: scheme ":" ["//" authority] path ["?" query] ["#" fragment]. Text that has
// no scheme is an error (HasError). The path keeps its %-escapes; GetLastName decodes them.
class INetURLObject
{
public:
    INetURLObject();
    explicit INetURLObject(const String& rURL);

    bool SetURL(const String& rURL);
    bool HasError() const { return mbError; }
    const String& GetMainURL() const { return maURL; }
    const String& GetScheme() const { return maScheme; }     // lower case
    const String& GetHost() const { return maHost; }
    const String& GetPath() const { return maPath; }
    const String& GetQuery() const { return maQuery; }
    bool HasPath() const { return maPath.Len() != 0; }
    // The path's last segment, %-decoded; "" when the path is empty or ends with "/".
    String GetLastName() const;

private:
    String maURL;
    String maScheme;
    String maHost;
    String maPath;
    String maQuery;
    bool mbError = true;
};

#endif
