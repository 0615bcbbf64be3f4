/*
 * Serves the URL requests an embedded application sends to its plug-in instance. GetObject hands
 * out the one service when the identifier matches, and Request then reads a URL and a target,
 * checks both and passes them to the browser. The server owns the service, so a pointer from
 * GetObject is dead once the server is destroyed.
 */
#include "plugserv.hxx"

#include <new>

#include "npshell.hxx"

// If the allocation fails, mpService stays null and GetObject answers null even for the right
// identifier.
PlugServer::PlugServer(VelkApp eApp, bool bUseApp, NPP pInstance)
    : meApp(eApp), mbUseApp(bUseApp), mpService(new (std::nothrow) PlugService(this, pInstance))
{
}

PlugServer::~PlugServer()
{
    delete mpService;
}

QelGlobalName PlugServer::GetServiceId(VelkApp eApp, bool bUseApp)
{
    if (!bUseApp)
        return QelGlobalName(0x7475B3A0, 0x8BA1, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
    switch (eApp)
    {
        case VELKAPP_WRITER:
            return QelGlobalName(0x7B477940, 0x897E, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
        case VELKAPP_CALC:
            return QelGlobalName(0x7B477941, 0x897E, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
        case VELKAPP_DRAW:
            return QelGlobalName(0x7B477942, 0x897E, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
        default:
            return QelGlobalName();
    }
}

// The identifier is worked out at each call, so SetApplication changes the answer when mbUseApp is
// set. The null test keeps a null rId from matching while the application is undetermined.
QelIPCService* PlugServer::GetObject(const QelGlobalName& rId)
{
    QelGlobalName aOwn = GetServiceId(meApp, mbUseApp);
    if (aOwn.IsNull() || aOwn != rId)
        return nullptr;
    return mpService;
}

PlugService::PlugService(PlugServer* pMgr, NPP pInstance) : QelIPCService(pMgr), mpInstance(pInstance) {}

PlugService::~PlugService() = default;

// A text field: a 32-bit length, then that many characters. False when the field is cut short
// or its length is out of range.
static bool ReadText(QelSharedMemoryStream& rIn, String& rText)
{
    int32_t nLen = -1;
    rIn >> nLen;
    if (rIn.HasError() || nLen < 0 || nLen > 65534)
        return false;
    String aText;
    char aChunk[512];
    while (nLen > 0)
    {
        // A length of 1300 is read as 512, 512 and 276.
        uint16_t nPart = static_cast<uint16_t>(nLen > 512 ? 512 : nLen);
        if (rIn.Read(aChunk, nPart) != nPart)
            return false;
        aText.Append(aChunk, nPart);
        nLen -= nPart;
    }
    // Assigned last, so a field cut short leaves rText untouched.
    rText = aText;
    return true;
}

// The answer is 1 on each path, so the caller cannot tell a refused URL from a loaded one.
int32_t PlugService::Request(uint32_t nRequest, QelSharedMemoryStream& rIn, QelSharedMemoryStream&)
{
    if (nRequest != PLUGREQ_LOADURL)
        return 1;
    String aURL;
    String aTarget;
    if (!ReadText(rIn, aURL) || !ReadText(rIn, aTarget))
        return 1;
    if (aURL.Len() && IsURLAllowed(aURL) && IsTargetAllowed(aTarget))
        NPN_GetURL(mpInstance, aURL.GetStr(), aTarget.Len() ? aTarget.GetStr() : nullptr);
    return 1;
}

static bool HasControlChars(const String& rText)
{
    for (uint16_t i = 0; i < rText.Len(); ++i)
    {
        // Unsigned, because a plain char may be negative and would then count as below 0x20.
        unsigned char c = static_cast<unsigned char>(rText.GetChar(i));
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

bool PlugService::IsURLAllowed(const String& rURL)
{
    // Browsers drop blanks, tabs and line ends around and inside a scheme, so such bytes could
    // hide a script scheme from the check below.
    if (HasControlChars(rURL) || rURL.GetChar(0) == ' ')
        return false;
    // Stops at the first delimiter: "page?x=a:b" ends at the "?", so its later colon does not make
    // a scheme.
    uint16_t nEnd = 0;
    while (nEnd < rURL.Len())
    {
        char c = rURL.GetChar(nEnd);
        if (c == ':' || c == '/' || c == '?' || c == '#')
            break;
        ++nEnd;
    }
    if (nEnd == rURL.Len() || rURL.GetChar(nEnd) != ':')
        return true;                         // relative to the page
    String aScheme = rURL.Copy(0, nEnd);
    aScheme.ToLower();
    return aScheme == "http" || aScheme == "https" || aScheme == "ftp" || aScheme == "mailto";
}

bool PlugService::IsTargetAllowed(const String& rTarget)
{
    return !HasControlChars(rTarget);
}
