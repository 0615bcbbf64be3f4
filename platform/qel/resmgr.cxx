/*
 * Turns resource text into a tree of ResNode statements and finds the statement a ResId names for
 * windows, strings and pictures. A ResMgr feeds its text to Parser, which pulls tokens from Lexer
 * one at a time, and keeps the top-level statements. Lookups by ResId meet in ResMgr::Resolve,
 * which tries the innermost open context before a manager's numbered resources and hands out a
 * copy. The context stack and the current manager are globals shared by all managers and
 * resources, so the order in which resources are built and freed decides what a plain ResId finds.
 */
#include <qel/resmgr.hxx>
#include <qel/bitmap.hxx>
#include <qel/xpmread.hxx>
#include <tulk/stream.hxx>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace
{
// One open block. Only the last entry of the stack is searched; the outer ones wait until it is
// removed.
struct Context
{
    // Becomes null when that manager is destroyed while the context is still open, so every reader
    // has to cope with null.
    ResMgr* pMgr;
    const Resource* pOwner;
    // Points at the owner's own copy of the statement, so it outlives the manager but not the
    // owner.
    const ResNode* pNode;
};

std::vector<Context> aContexts;
ResMgr* pCurrentMgr = nullptr;

// --- the reader of the text format -------------------------------------------------------

enum class Tok
{
    Word,
    // Starts with a digit or '-'. The lexer does not check the value; ParseNumber does that when
    // the argument is used.
    Number,
    Text,
    Open,
    Close,
    End,   // a line end or ';'
    Eof,
    Bad
};

struct Token
{
    Tok eKind;
    std::string aText;
    int nLine;
};

class Lexer
{
public:
    // Keeps a reference only, so the text must outlive the lexer.
    explicit Lexer(const std::string& r) : rText(r) {}

    Token Next()
    {
        for (;;)
        {
            if (nPos >= rText.size())
                return {Tok::Eof, "", nLine};
            char c = rText[nPos];
            if (c == '#')
            {
                // Stops at the newline instead of passing it, so a comment behind a statement
                // still lets the line end close that statement.
                while (nPos < rText.size() && rText[nPos] != '\n')
                    ++nPos;
                continue;
            }
            if (c == '\n' || c == ';')
            {
                ++nPos;
                // Built before the line count goes up, so the token carries the number of the line
                // it ends.
                Token t{Tok::End, "", nLine};
                if (c == '\n')
                    ++nLine;
                return t;
            }
            if (c == ' ' || c == '\t' || c == '\r')
            {
                ++nPos;
                continue;
            }
            break;
        }
        char c = rText[nPos];
        if (c == '{' || c == '}')
        {
            ++nPos;
            return {c == '{' ? Tok::Open : Tok::Close, std::string(1, c), nLine};
        }
        if (c == '"')
            return ReadText();
        size_t nStart = nPos;
        if (c == '-' || isdigit(static_cast<unsigned char>(c)))
        {
            ++nPos;
            // Letters are accepted too, which keeps a hexadecimal number such as 0x1F in one
            // token.
            while (nPos < rText.size() && isalnum(static_cast<unsigned char>(rText[nPos])))
                ++nPos;
            return {Tok::Number, rText.substr(nStart, nPos - nStart), nLine};
        }
        if (isalpha(static_cast<unsigned char>(c)) || c == '_')
        {
            while (nPos < rText.size() &&
                   (isalnum(static_cast<unsigned char>(rText[nPos])) || rText[nPos] == '_' || rText[nPos] == '.'))
                ++nPos;
            return {Tok::Word, rText.substr(nStart, nPos - nStart), nLine};
        }
        ++nPos;
        return {Tok::Bad, std::string(1, c), nLine};
    }

private:
    // Expects nPos on the opening quote. Text cannot run over a line end; a quote left open is
    // reported with the line it started on.
    Token ReadText()
    {
        int nStartLine = nLine;
        std::string aOut;
        ++nPos;
        while (nPos < rText.size())
        {
            char c = rText[nPos++];
            if (c == '"')
                return {Tok::Text, aOut, nStartLine};
            if (c == '\n')
                break;
            if (c != '\\')
            {
                aOut += c;
                continue;
            }
            if (nPos >= rText.size())
                break;
            char e = rText[nPos++];
            switch (e)
            {
            case 'n': aOut += '\n'; break;
            case 't': aOut += '\t'; break;
            case '\\': aOut += '\\'; break;
            case '"': aOut += '"'; break;
            case 'x':
            {
                int n = 0, nDigits = 0;
                // Takes at most two digits: \x414 gives 4 * 16 + 1 = 65, the letter A, followed by
                // a plain 4.
                while (nDigits < 2 && nPos < rText.size() && isxdigit(static_cast<unsigned char>(rText[nPos])))
                {
                    char h = rText[nPos++];
                    n = n * 16 + (isdigit(static_cast<unsigned char>(h)) ? h - '0' : (tolower(h) - 'a' + 10));
                    ++nDigits;
                }
                if (nDigits == 0)
                    return {Tok::Bad, "\\x", nLine};
                aOut += static_cast<char>(n);
                break;
            }
            default: return {Tok::Bad, std::string("\\") + e, nLine};
            }
        }
        return {Tok::Bad, "unterminated text", nStartLine};
    }

    const std::string& rText;
    size_t nPos = 0;
    int nLine = 1;
};

class Parser
{
public:
    // Reads one token ahead: from here on aTok is the next token not yet used, and ParseBlock
    // relies on that at entry and on return.
    explicit Parser(const std::string& rText) : aLex(rText) { aTok = aLex.Next(); }

    // Statements until '}' (bNested) or the end; false with aError set on a syntax error.
    bool ParseBlock(std::vector<ResNode>& rOut, bool bNested)
    {
        for (;;)
        {
            while (aTok.eKind == Tok::End)
                aTok = aLex.Next();
            if (aTok.eKind == Tok::Eof)
            {
                if (bNested)
                    return Error("missing '}'");
                return true;
            }
            if (aTok.eKind == Tok::Close)
            {
                if (!bNested)
                    return Error("unexpected '}'");
                aTok = aLex.Next();
                return true;
            }
            if (aTok.eKind != Tok::Word)
                return Error("a statement must start with a word, not '" + aTok.aText + "'");
            ResNode aNode;
            aNode.aKind = aTok.aText;
            aNode.nLine = aTok.nLine;
            aTok = aLex.Next();
            // Only the text of a token is kept, not its kind, so 12 and "12" are the same argument
            // to later readers.
            while (aTok.eKind == Tok::Word || aTok.eKind == Tok::Number || aTok.eKind == Tok::Text)
            {
                aNode.aArgs.push_back(aTok.aText);
                aTok = aLex.Next();
            }
            if (aTok.eKind == Tok::Bad)
                return Error("bad input '" + aTok.aText + "'");
            // The '{' has to stand on the statement's own line. After a line end the arguments
            // stop at an End token, the node is stored without children, and a '{' on the next
            // line is then an error.
            if (aTok.eKind == Tok::Open)
            {
                aTok = aLex.Next();
                // The nested call also consumes the closing '}'. When it fails, the node is not
                // stored, so an error deep inside a dialog drops that whole top-level statement
                // while the ones before it stay.
                if (!ParseBlock(aNode.aChildren, true))
                    return false;
            }
            rOut.push_back(std::move(aNode));
        }
    }

    std::string aError;
    int nErrorLine = 0;

private:
    bool Error(const std::string& rWhat)
    {
        aError = rWhat;
        nErrorLine = aTok.nLine;
        return false;
    }

    Lexer aLex;
    Token aTok;
};

bool ParseNumber(const std::string& r, int32_t& rOut)
{
    if (r.empty())
        return false;
    char* pEnd = nullptr;
    // Base 0 lets the prefix decide: 0x10 is 16, 010 is 8 and 10 is 10.
    long long n = strtoll(r.c_str(), &pEnd, 0);
    // Anything left over, as in 12ab, is refused. The range reaches up to UINT32_MAX so that full
    // 32-bit patterns can be written: 0xFFFFFFFF is accepted and comes out as -1.
    if (*pEnd || n < INT32_MIN || n > UINT32_MAX)
        return false;
    rOut = int32_t(n);
    return true;
}

std::string GetLibraryFolder()
{
    Dl_info aInfo;
    // Asks the dynamic loader which module holds this very function, which gives the folder of the
    // library and not that of the program using it.
    if (dladdr(reinterpret_cast<void*>(&GetLibraryFolder), &aInfo) && aInfo.dli_fname)
    {
        std::string a(aInfo.dli_fname);
        size_t n = a.rfind('/');
        return n == std::string::npos ? std::string(".") : a.substr(0, n);
    }
    return std::string();
}

// Only a regular file counts: opening a FIFO found on the search path would wait for ever.
bool FileExists(const std::string& r)
{
    QelFileStream aFile(String(r.c_str()), STREAM_READ);
    return aFile.IsOpen();
}

// The whole file; false when it is no regular file or cannot be read.
bool ReadWholeFile(const std::string& rPath, std::string& rText)
{
    QelFileStream aFile(String(rPath.c_str()), STREAM_READ);
    if (!aFile.IsOpen())
        return false;
    // The position after seeking to the end serves as the file size; the second seek goes back so
    // that the read starts at the first byte.
    const uint32_t nSize = aFile.Seek(STREAM_SEEK_TO_END);
    aFile.Seek(0);
    rText.assign(nSize, '\0');
    return !aFile.HasError() && aFile.Read(rText.data(), nSize) == nSize;
}

ResMgr* EmptyMgr()
{
    // Built on the first call and kept until the program ends, so callers must not delete it.
    static std::unique_ptr<ResMgr> p(ResMgr::CreateResMgrFromText("", "."));
    return p.get();
}
}

// --- ResNode -----------------------------------------------------------------------------

bool ResNode::HasId(uint16_t nId) const
{
    int32_t n;
    // n is read only after ParseNumber has set it. The comparison is done in 32 bits, so -1 or
    // 65537 matches no id instead of wrapping to one.
    return !aArgs.empty() && ParseNumber(aArgs[0], n) && n == nId;
}

const ResNode* ResNode::GetAttr(const char* pKey) const
{
    for (const ResNode& r : aChildren)
        if (r.aKind == pKey)
            return &r;
    return nullptr;
}

std::vector<const ResNode*> ResNode::GetAttrs(const char* pKey) const
{
    std::vector<const ResNode*> aOut;
    for (const ResNode& r : aChildren)
        if (r.aKind == pKey)
            aOut.push_back(&r);
    return aOut;
}

const ResNode* ResNode::FindChild(const char* pKind, uint16_t nId) const
{
    for (const ResNode& r : aChildren)
        if (r.aKind == pKind && r.HasId(nId))
            return &r;
    return nullptr;
}

int32_t ResNode::GetInt(const char* pKey, size_t i, int32_t nDefault) const
{
    const ResNode* p = GetAttr(pKey);
    int32_t n;
    // The default also applies when the argument is missing or is not a number. For "pos 10 20", i
    // = 1 gives 20 and i = 2 gives the default.
    if (p && i < p->aArgs.size() && ParseNumber(p->aArgs[i], n))
        return n;
    return nDefault;
}

std::string ResNode::GetText(const char* pKey, const std::string& rDefault) const
{
    const ResNode* p = GetAttr(pKey);
    return p && !p->aArgs.empty() ? p->aArgs[0] : rDefault;
}

// --- ResMgr ------------------------------------------------------------------------------

bool ResMgr::Parse(const std::string& rText)
{
    Parser aParser(rText);
    // Statements go straight into aResources as they are completed, which is why those before an
    // error remain available.
    bool bOk = aParser.ParseBlock(aResources, false);
    if (!bOk)
        fprintf(stderr, "qel: %s:%d: %s\n", aFileName.empty() ? "<text>" : aFileName.c_str(), aParser.nErrorLine,
                aParser.aError.c_str());
    return bOk;
}

ResMgr* ResMgr::CreateResMgrFromText(const std::string& rText, const std::string& rFolder)
{
    ResMgr* p = new ResMgr;
    p->aFolder = rFolder;
    p->Parse(rText);
    return p;
}

ResMgr* ResMgr::CreateResMgrFromFile(const std::string& rPath)
{
    std::string aText;
    if (!ReadWholeFile(rPath, aText))
        return nullptr;
    ResMgr* p = new ResMgr;
    // Set before Parse, which names the file in its error message.
    p->aFileName = rPath;
    size_t n = rPath.rfind('/');
    p->aFolder = n == std::string::npos ? std::string(".") : rPath.substr(0, n);
    p->Parse(aText);
    return p;
}

ResMgr* ResMgr::CreateResMgr(const String& rName, LanguageType eLanguage)
{
    std::string aName(rName.GetStr());
    // The name becomes part of a path: keep it a plain file name.
    if (aName.empty() || aName.find('/') != std::string::npos || aName[0] == '.')
        return nullptr;
    std::vector<std::string> aFolders;
    if (const char* pEnv = getenv("QEL_RESOURCE_PATH"))
    {
        std::string a(pEnv);
        size_t nStart = 0;
        // Empty entries are skipped: "a::b" gives a and b. At the last entry nEnd is the length,
        // so nStart becomes length + 1 and the loop ends.
        while (nStart <= a.size())
        {
            size_t nEnd = a.find(':', nStart);
            if (nEnd == std::string::npos)
                nEnd = a.size();
            if (nEnd > nStart)
                aFolders.push_back(a.substr(nStart, nEnd - nStart));
            nStart = nEnd + 1;
        }
    }
    std::string aLib = GetLibraryFolder();
    if (!aLib.empty())
        aFolders.push_back(aLib);

    std::vector<std::string> aFiles;
    char aHex[8];
    if (eLanguage != LANGUAGE_SYSTEM && eLanguage != LANGUAGE_DONTKNOW)
    {
        snprintf(aHex, sizeof aHex, "%04x", unsigned(eLanguage));
        aFiles.push_back(aName + "-" + aHex + ".res");
        // Keeps the low ten bits, the primary language, and sets the main variant: 0x0807 & 0x3FF
        // is 0x007, giving 0x0407. For 0x0407 itself the result is the same and no second name is
        // added.
        LanguageType eMain = LanguageType(0x0400 | (eLanguage & 0x3FF));
        if (eMain != eLanguage)
        {
            snprintf(aHex, sizeof aHex, "%04x", unsigned(eMain));
            aFiles.push_back(aName + "-" + aHex + ".res");
        }
    }
    aFiles.push_back(aName + ".res");
    // Folders are the outer loop, so a plain .res file in an earlier folder wins over a language
    // file in a later one.
    for (const std::string& rFolder : aFolders)
        for (const std::string& rFile : aFiles)
        {
            std::string aPath = rFolder + "/" + rFile;
            // The first file that exists settles the search; if reading it then fails, the result
            // is null and no further candidate is tried.
            if (FileExists(aPath))
                return CreateResMgrFromFile(aPath);
        }
    return nullptr;
}

ResMgr::~ResMgr()
{
    if (pCurrentMgr == this)
        pCurrentMgr = nullptr;
    // The entries stay on the stack, since their owners remove them later; only the pointer to
    // this manager is cleared.
    for (Context& r : aContexts)
        if (r.pMgr == this)
            r.pMgr = nullptr;
}

const ResNode* ResMgr::FindResource(const char* pKind, uint16_t nId) const
{
    for (const ResNode& r : aResources)
        if (r.aKind == pKind && r.HasId(nId))
            return &r;
    return nullptr;
}

void ResMgr::PopContext()
{
    // The owner is not told. Its later FreeResource searches the stack by owner, finds no entry
    // and removes nothing.
    if (!aContexts.empty())
        aContexts.pop_back();
}

std::string ResMgr::GetPicturePath(const std::string& rName) const
{
    if (rName.empty())
        return std::string();
    if (rName[0] == '/')
        return rName;
    return aFolder + "/" + rName;
}

bool ResMgr::Resolve(const ResId& rId, const char* pKind, ResNode& rNode, ResMgr** pMgrOut)
{
    ResMgr* pMgr = rId.GetResMgr();
    // An id that names a different manager skips the context altogether.
    if (!aContexts.empty() && (!pMgr || pMgr == aContexts.back().pMgr))
    {
        const Context& r = aContexts.back();
        if (const ResNode* p = r.pNode->FindChild(pKind, rId.GetId()))
        {
            rNode = *p;
            if (pMgrOut)
                *pMgrOut = r.pMgr;
            return true;
        }
        // Not among the children of the block: go on with the numbered resources of the context's
        // manager. Outer contexts are not searched.
        pMgr = r.pMgr;
    }
    // Reached without a manager when the id has none and no context supplies one, also when the
    // context's manager was destroyed.
    if (!pMgr)
        pMgr = Resource::GetResManager();
    if (!pMgr)
        return false;
    if (const ResNode* p = pMgr->FindResource(pKind, rId.GetId()))
    {
        rNode = *p;
        if (pMgrOut)
            *pMgrOut = pMgr;
        return true;
    }
    return false;
}

// --- Resource ----------------------------------------------------------------------------

Resource::Resource(const ResId& rId, const char* pKind, bool bHoldsChildren)
{
    Init(rId, pKind, bHoldsChildren);
}

Resource::Resource(const ResId* pId, const char* pKind, bool bHoldsChildren)
{
    if (pId)
        Init(*pId, pKind, bHoldsChildren);
}

void Resource::Init(const ResId& rId, const char* pKind, bool bHoldsChildren)
{
    ResMgr* pFrom = nullptr;
    // Has to come before the push below: the resource's own statement is looked up in the
    // enclosing context, not in its own block.
    bResFound = ResMgr::Resolve(rId, pKind, aResNode, &pFrom);
    // Resolve leaves pFrom null when nothing was found, so fall back to the manager the id names,
    // else the current one.
    pResNodeMgr = pFrom ? pFrom : (rId.GetResMgr() ? rId.GetResMgr() : GetResManager());
    if (!bHoldsChildren)
        return;
    // The children are built next and look for their statements in this one, also when it
    // was not found (they then find nothing and take their defaults).
    aContexts.push_back({pResNodeMgr, this, &aResNode});
    bContextOpen = true;
}

Resource::~Resource()
{
    FreeResource();
}

void Resource::FreeResource()
{
    if (!bContextOpen)
        return;
    bContextOpen = false;
    // Searches from the top by owner instead of popping, because contexts need not be closed in
    // the reverse order of opening.
    for (size_t i = aContexts.size(); i-- > 0;)
        if (aContexts[i].pOwner == this)
        {
            aContexts.erase(aContexts.begin() + long(i));
            break;
        }
}

void Resource::SetResManager(ResMgr* pMgr)
{
    pCurrentMgr = pMgr;
}

ResMgr* Resource::GetResManager()
{
    // A context whose manager is gone is passed over in favour of the manager set globally, not of
    // an outer context.
    if (!aContexts.empty() && aContexts.back().pMgr)
        return aContexts.back().pMgr;
    return pCurrentMgr ? pCurrentMgr : EmptyMgr();
}

// --- loaders of other classes --------------------------------------------------------------

String::String(const ResId& rResId) : String()
{
    ResNode aNode;
    // Argument 0 is the number and argument 1 the text. If either is missing, the string stays
    // empty.
    if (ResMgr::Resolve(rResId, "string", aNode) && aNode.aArgs.size() >= 2)
    {
        // The length is limited before it is narrowed to 16 bits; a text of 65537 bytes would
        // otherwise wrap to a length of 1.
        const std::string& r = aNode.aArgs[1];
        *this = String(r.c_str(), uint16_t(r.size() > STRING_MAXLEN ? STRING_MAXLEN : r.size()));
    }
}

Bitmap::Bitmap(const ResId& rResId)
{
    ResNode aNode;
    ResMgr* pMgr = nullptr;
    // pMgr can be null even on success, when the statement came from a context whose manager was
    // destroyed. The bitmap then stays as default-built.
    if (ResMgr::Resolve(rResId, "bitmap", aNode, &pMgr) && pMgr && aNode.aArgs.size() >= 2)
        ReadXPMFile(pMgr->GetPicturePath(aNode.aArgs[1]), *this);
}

bool ReadXPMFile(const std::string& rPath, Bitmap& rBitmap)
{
    uint32_t nWidth = 0, nHeight = 0;
    std::vector<uint32_t> aPixels;
    if (rPath.empty() || !ReadXPMPixels(rPath.c_str(), GetColorNameRGB(COL_DIALOG), nWidth, nHeight, aPixels))
        return false;
    // Size takes signed 32-bit values, so a larger width or height would turn negative in the cast
    // below.
    if (nWidth > 0x7FFFFFFF || nHeight > 0x7FFFFFFF)
        return false;
    Bitmap aNew(Size(int32_t(nWidth), int32_t(nHeight)), 24);
    // Pixels are stored row by row. The index is computed in size_t because y * nWidth may not fit
    // 32 bits.
    for (uint32_t y = 0; y < nHeight; ++y)
        for (uint32_t x = 0; x < nWidth; ++x)
            aNew.SetPixelValue(x, y, aPixels[size_t(y) * nWidth + x]);
    rBitmap = aNew;
    return true;
}
