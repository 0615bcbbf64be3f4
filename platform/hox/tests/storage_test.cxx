// Storages of named streams: written and read back, and cut or forged files refused whole.
#include <gtest/gtest.h>

#include <hox/object.hxx>
#include <hox/storage.hxx>

#include <cstring>
#include <string>

namespace
{
// The string is built with the stream's size, as the file contains zero bytes.
std::string Saved(const QelStorage& rStorage)
{
    QelMemoryStream aStream;
    EXPECT_EQ(rStorage.Save(aStream), ERRCODE_NONE);
    return std::string(static_cast<const char*>(aStream.GetData()), aStream.GetSize());
}

// Writing leaves the position at the end, so the stream is rewound before it is loaded.
ErrCode Load(QelStorage& rStorage, const std::string& rBytes)
{
    QelMemoryStream aStream;
    aStream.Write(rBytes.data(), uint32_t(rBytes.size()));
    aStream.Seek(0);
    return rStorage.Load(aStream);
}
}

TEST(Storage, StreamsSurviveSavingAndLoading)
{
    QelStorage aStorage;
    ASSERT_TRUE(aStorage.SetStreamData(String("VelkImageDocument"), { 'B', 'M', 0, 1, 2 }));
    ASSERT_TRUE(aStorage.SetStreamData(String("Empty"), {}));
    ASSERT_TRUE(aStorage.SetStreamData(String("VelkImageDocument"), { 'B', 'M', 9 }));   // replaced
    EXPECT_FALSE(aStorage.SetStreamData(String(""), { 1 }));
    // 256 characters, one more than the longest name the format allows.
    EXPECT_FALSE(aStorage.SetStreamData(String(std::string(256, 'n').c_str()), { 1 }));
    const std::string aBytes = Saved(aStorage);
    EXPECT_EQ(aBytes.substr(0, 4), "QSTG");

    QelStorage aRead;
    ASSERT_EQ(Load(aRead, aBytes), ERRCODE_NONE);
    // Three calls succeeded, but the third replaced an element, so two remain.
    EXPECT_EQ(aRead.GetElementCount(), 2);
    EXPECT_TRUE(aRead.IsContained(String("Empty")));
    EXPECT_TRUE(aRead.IsStream(String("VelkImageDocument")));
    EXPECT_FALSE(aRead.IsStorage(String("VelkImageDocument")));
    // Names are compared with regard to case.
    EXPECT_FALSE(aRead.IsContained(String("velkimagedocument")));
    ASSERT_NE(aRead.GetStreamData(String("VelkImageDocument")), nullptr);
    EXPECT_EQ(*aRead.GetStreamData(String("VelkImageDocument")), (std::vector<uint8_t>{ 'B', 'M', 9 }));
    std::unique_ptr<QelMemoryStream> pStream = aRead.OpenStream(String("VelkImageDocument"));
    ASSERT_NE(pStream, nullptr);
    char aHead[3] = {};
    EXPECT_EQ(pStream->Read(aHead, 3), 3u);
    // The third byte was 0 in the first version of the element and 9 in the replacement; reading
    // it also shows that the stream starts at its beginning.
    EXPECT_EQ(aHead[2], 9);
    EXPECT_EQ(aRead.OpenStream(String("Missing")), nullptr);
}

TEST(Storage, CutOrForgedFilesAreRefusedAndLeaveNothing)
{
    QelStorage aStorage;
    // This fixes the layout that the offsets below refer to: the header in bytes 0 to 7, then the
    // kind of A at 8, its name length at 9, its name at 11, its data length at 12 and its data
    // from 16. With 108 bytes for A and 18 for B the file has 134.
    aStorage.SetStreamData(String("A"), std::vector<uint8_t>(100, 7));
    aStorage.SetStreamData(String("B"), std::vector<uint8_t>(10, 1));
    const std::string aGood = Saved(aStorage);
    // Every cut of the file is refused.
    for (size_t n = 0; n < aGood.size(); ++n)
    {
        QelStorage aRead;
        EXPECT_EQ(Load(aRead, aGood.substr(0, n)), STREAM_ERROR_FORMAT) << n;
        EXPECT_EQ(aRead.GetElementCount(), 0);
    }
    struct Forgery
    {
        const char* pWhat;
        size_t nOffset;
        std::string aBytes;
    };
    // Strings with zero bytes are given their length, since they would otherwise end at the first
    // zero. The count 01 04 is 1025, one over the limit; 03 00 claims a third element where the
    // file ends after two; the last entry claims 0x7FFFFFFF bytes of data.
    const std::vector<Forgery> aForgeries = {
        { "magic", 0, "QSTX" },
        { "version", 4, std::string("\x02\x00", 2) },
        { "element count over the cap", 6, std::string("\x01\x04", 2) },
        { "more elements than stored", 6, std::string("\x03\x00", 2) },
        { "unknown kind", 8, std::string("\x07", 1) },
        { "name length 0", 9, std::string("\x00\x00", 2) },
        { "data length past the end", 12, std::string("\xFF\xFF\xFF\x7F", 4) },
    };
    for (const Forgery& r : aForgeries)
    {
        // Each forgery starts from a fresh copy of the good file, so only the one field is wrong.
        std::string aBytes = aGood;
        aBytes.replace(r.nOffset, r.aBytes.size(), r.aBytes);
        QelStorage aRead;
        EXPECT_EQ(Load(aRead, aBytes), STREAM_ERROR_FORMAT) << r.pWhat;
        EXPECT_EQ(aRead.GetElementCount(), 0) << r.pWhat;
    }
}

TEST(Storage, RecognitionPutsTheStreamBack)
{
    QelMemoryStream aStream;
    aStream.Write("xxQSTG", 6);
    // The magic starts at offset 2, so recognition has to work from the current position and not
    // from the start.
    aStream.Seek(2);
    EXPECT_TRUE(QelStorage::IsStorageStream(aStream));
    EXPECT_EQ(aStream.Tell(), 2u);
    // Only the two bytes "TG" are left from here.
    aStream.Seek(4);
    EXPECT_FALSE(QelStorage::IsStorageStream(aStream));   // too short
    EXPECT_EQ(aStream.Tell(), 4u);
    // The short read just made must not leave its error behind.
    EXPECT_FALSE(aStream.HasError());
}

TEST(Factory, RegistryAndSuperClasses)
{
    // The factory is local, so its destructor takes it out of the registry when the test ends.
    QelFactory aFactory(QelGlobalName(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), String("Thing"), nullptr);
    aFactory.PutSuperClass(QelInPlaceObject::ClassFactory());
    // Two steps up: Thing to QelInPlaceObject to QelObject. The next check shows that the relation
    // does not hold downwards.
    EXPECT_TRUE(aFactory.Is(QelObject::ClassFactory()));
    EXPECT_FALSE(QelObject::ClassFactory()->Is(&aFactory));
    // Constructing a factory is not enough for Find; it has to be registered.
    EXPECT_EQ(QelFactory::Find(aFactory.GetClassId()), nullptr);
    aFactory.Register();
    // The second call finds the factory in the list and adds nothing.
    aFactory.Register();
    EXPECT_EQ(QelFactory::Find(aFactory.GetClassId()), &aFactory);
    // Any non-null value will do, as it is never dereferenced; it lets the last check show that
    // CreateInstance cleared the pointer.
    QelObject* pObj = reinterpret_cast<QelObject*>(&aFactory);
    EXPECT_EQ(aFactory.CreateInstance(&pObj), nullptr);
    EXPECT_EQ(pObj, nullptr);
}
