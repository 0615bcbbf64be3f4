/*
 * Describes the file formats of document classes and the factories that own them. Construct enters
 * a factory with the application and the destructor takes it out again. Filters arrive late: each
 * lookup first goes through DoInitFactory, whose init function registers them. A filter pointer
 * stays good as long as its factory, since filters are allocated singly and not removed before
 * that.
 */
#include <mib/docfac.hxx>

#include <mib/app.hxx>

MibFilter::MibFilter(const MibObjectFactory& rOwner, const String& rFilterName, const String& rWild, uint32_t nFilterFlags,
                     uint32_t nClip, const String& rType, const String& rUI, uint16_t nIcon, const String& rMime,
                     const String& rData)
    : rFactory(rOwner), aName(rFilterName), aWildcard(rWild), nFlags(nFilterFlags), nClipFormat(nClip), aTypeName(rType),
      aUIName(rUI), nIconId(nIcon), aMimeType(rMime), aUserData(rData)
{
}

// Takes what follows the last dot: "*.tar.gz" gives "gz". "*.*" would give "*", which is no
// extension, so the answer is empty.
String MibFilter::GetExtension() const
{
    const uint16_t nDot = aWildcard.SearchBackward('.');
    if (nDot == STRING_NOTFOUND)
        return String();
    String aExt = aWildcard.Copy(nDot + 1);
    return aExt.Search('*') == STRING_NOTFOUND ? aExt : String();
}

MibObjectFactory::MibObjectFactory(const QelGlobalName& rClassId, const String& rClassName, QelCreateInstance pCreate)
    : QelFactory(rClassId, rClassName, pCreate)
{
}

MibObjectFactory::~MibObjectFactory()
{
    // The application may be gone before the factory is, and then there is no list to leave.
    if (MibApplication* pApp = MibApplication::Get())
        pApp->RemoveDocumentFactory(this);
}

// The application must exist by now; without one the fields are set but the factory is not added.
// They are set first so that AddDocumentFactory finds them filled.
void MibObjectFactory::Construct(uint16_t nId, MibCreateObjectFunc pCreate, const String& rShortName)
{
    nFactoryId = nId;
    pCreateObject = pCreate;
    aShortName = rShortName;
    if (MibApplication* pApp = MibApplication::Get())
        pApp->AddDocumentFactory(this);
}

void MibObjectFactory::DoInitFactory() const
{
    if (bInitDone)
        return;
    // Set before the call, because an init function that used a lookup such as GetFilterCount
    // would otherwise come back here without end.
    bInitDone = true;
    if (pInitFunc)
        pInitFunc();
}

void MibObjectFactory::RegisterFilter(const String& rName, const String& rWildcard, uint32_t nFlags, uint32_t nClipFormat,
                                      const String& rTypeName, const String& rUIName, uint16_t nIconId,
                                      const String& rMimeType, const String& rUserData)
{
    // Registration order matters: the lookups by name and by extension return the first match, so
    // the earlier of two equal filters wins.
    aFilters.push_back(std::make_unique<MibFilter>(*this, rName, rWildcard, nFlags, nClipFormat, rTypeName, rUIName,
                                                   nIconId, rMimeType, rUserData));
}

uint16_t MibObjectFactory::GetFilterCount() const
{
    DoInitFactory();
    return uint16_t(aFilters.size());
}

const MibFilter* MibObjectFactory::GetFilter(uint16_t nPos) const
{
    DoInitFactory();
    return nPos < aFilters.size() ? aFilters[nPos].get() : nullptr;
}

const MibFilter* MibObjectFactory::GetFilter(const String& rName) const
{
    DoInitFactory();
    for (const std::unique_ptr<MibFilter>& p : aFilters)
        if (p->GetName().Equals(rName))
            return p.get();
    return nullptr;
}

const MibFilter* MibObjectFactory::GetFilterByExtension(const String& rFileName, uint32_t nMustFlags) const
{
    DoInitFactory();
    const uint16_t nDot = rFileName.SearchBackward('.');
    const uint16_t nSlash = rFileName.SearchBackward('/');
    // A dot before the last slash belongs to a folder: "a.b/readme" has its dot at 1 and its slash
    // at 3, so the file has no extension.
    if (nDot == STRING_NOTFOUND || (nSlash != STRING_NOTFOUND && nSlash > nDot))
        return nullptr;
    String aExt = rFileName.Copy(nDot + 1);
    aExt.ToLower();
    for (const std::unique_ptr<MibFilter>& p : aFilters)
    {
        // One common bit is enough: a mask of IMPORT and OWN (0x0009) accepts a filter with
        // either. A mask of 0 accepts none.
        if (!(p->GetFlags() & nMustFlags))
            continue;
        String aFilterExt = p->GetExtension();
        aFilterExt.ToLower();
        // Both sides are in lower case here, so "Photo.GIF" fits "*.gif". A filter without an
        // extension, such as "*.*", does not match.
        if (aFilterExt.Len() && aFilterExt.Equals(aExt))
            return p.get();
    }
    return nullptr;
}

// Answers null until Construct has set a create function.
MibObjectShell* MibObjectFactory::CreateObject(MibObjectCreateMode eMode) const
{
    return pCreateObject ? pCreateObject(eMode) : nullptr;
}
