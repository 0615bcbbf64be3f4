/*
 * Covers what the streams promise, first with QelMemoryStream and then with QelFileStream on real
 * files. The memory tests settle the error rule, end of file, byte order, growth and line reading,
 * with no disk involved. The file tests add open modes, buffering and the mix of reading and
 * writing at one position, and read the file back by other means after the stream has closed,
 * since written data may wait in the buffer until then. One long random test compares a stream
 * step by step with a plain string.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <tulk/stream.hxx>

#include "tempdir.hxx"

namespace
{
    void WriteFile(const String& rName, const std::string& rData)
    {
        std::ofstream(rName.GetStr(), std::ios::binary) << rData;
    }

    std::string ReadFile(const String& rName)
    {
        std::ifstream f(rName.GetStr(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    struct timespec MTime(const String& rName)
    {
        struct stat s;
        stat(rName.GetStr(), &s);
        return s.st_mtim;
    }
}

TEST(Stream, ErrorRule)
{
    // A code is an error when its low 30 bits are not all 0 and bit 31 is clear. Bit 30 makes no
    // difference, as 0x3FFFFFFF and 0x7FFFFFFF show.
    struct Case { ErrCode n; bool bError; };
    const Case aCases[] = {
        {0, false},
        {1, true},
        {0x3FFFFFFF, true},
        {0x40000000, false},          // only bit 30: the low 30 bits are 0
        {0x80000001, false},          // top bit: a warning
        {0xC0000000, false},
        {0x7FFFFFFF, true},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(IsStreamError(c.n), c.bError) << std::hex << c.n;
}

TEST(Stream, ErrorsStickUntilResetAndSeekKeepsThem)
{
    QelMemoryStream s;
    s << uint8_t(1) << uint8_t(2);
    s.Seek(0);
    uint8_t aBuf[4];
    EXPECT_EQ(s.Read(aBuf, 4), 2u);               // short read: the count read, and an error
    ErrCode nFirst = s.GetError();
    EXPECT_TRUE(IsStreamError(nFirst));
    s.SetError(0x0F15);                           // a later error doesn't replace the first
    EXPECT_EQ(s.GetError(), nFirst);
    s.Seek(0);
    EXPECT_EQ(s.GetError(), nFirst);
    // An error that is still set does not block reading: both bytes arrive and the first code
    // remains.
    EXPECT_EQ(s.Read(aBuf, 2), 2u);
    EXPECT_EQ(s.GetError(), nFirst);
    s.ResetError();
    EXPECT_EQ(s.GetError(), ERRCODE_NONE);
    s.SetError(0x80000005);                       // a warning may be replaced by an error
    s.SetError(0x0F15);
    EXPECT_EQ(s.GetError(), 0x0F15u);
}

TEST(Stream, EofOnlyAfterAReadMetTheEnd)
{
    QelMemoryStream s;
    s << uint16_t(7);
    s.Seek(0);
    uint16_t n = 0;
    s >> n;
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(s.IsEof());                      // the last byte was read, the end not yet met
    EXPECT_FALSE(s.HasError());
    // The 99 is a marker: a read that fails must leave the variable as it was.
    uint16_t nUntouched = 99;
    s >> nUntouched;
    EXPECT_TRUE(s.IsEof());
    EXPECT_TRUE(s.HasError());
    EXPECT_EQ(nUntouched, 99);
    // Seek takes back the end-of-file state, though it leaves an error code standing.
    s.Seek(0);
    EXPECT_FALSE(s.IsEof());
}

TEST(Stream, NumberFormats)
{
    QelMemoryStream s;
    EXPECT_EQ(s.GetNumberFormatInt(), NUMBERFORMAT_INT_LITTLEENDIAN);
    // Text goes out as its bare characters, with no length and no closing zero, so "ab" adds two
    // bytes.
    s << uint16_t(0x0102) << uint32_t(0x03040506) << int16_t(-2) << "ab";
    s.SetNumberFormatInt(NUMBERFORMAT_INT_BIGENDIAN);
    s << uint16_t(0x0102) << int32_t(-1);
    // The first ten bytes are little-endian, with -2 as FE FF. The six after them were written
    // once the format had changed, which does not touch what is already there.
    const uint8_t aExpected[] = {0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0xFE, 0xFF, 'a', 'b',
                                 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(s.GetSize(), sizeof(aExpected));
    EXPECT_EQ(0, memcmp(s.GetData(), aExpected, sizeof(aExpected)));

    s.Seek(0);
    // The format applies to reading too and has to match the one in force when these values were
    // written.
    s.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    uint16_t a;
    uint32_t b;
    int16_t c;
    s >> a >> b >> c;
    EXPECT_EQ(a, 0x0102);
    EXPECT_EQ(b, 0x03040506u);
    EXPECT_EQ(c, -2);
}

TEST(Stream, MemoryOverwriteSeekAndGrowthFailure)
{
    // 100 bytes are far more than the 16 given here, so the buffer has to grow on the way.
    QelMemoryStream s(16, 16);
    for (uint32_t i = 0; i < 100; ++i)
        s << uint8_t(i);
    s.Seek(40);
    // Replaces bytes 40 to 43 and leaves the size at 100. The lowest byte comes first, so 40 holds
    // DD, while 44 still holds its own index.
    s << uint32_t(0xAABBCCDD);
    EXPECT_EQ(s.GetSize(), 100u);
    EXPECT_EQ(s.Seek(STREAM_SEEK_TO_END), 100u);
    EXPECT_EQ(static_cast<const uint8_t*>(s.GetData())[40], 0xDD);
    EXPECT_EQ(static_cast<const uint8_t*>(s.GetData())[44], 44);
    s.Seek(104);                                  // a gap is filled with 0
    s << uint8_t(9);
    EXPECT_EQ(s.GetSize(), 105u);
    EXPECT_EQ(static_cast<const uint8_t*>(s.GetData())[102], 0);
    // 105 less 200 would be negative; the position stops at 0.
    EXPECT_EQ(s.SeekRel(-200), 0u);

    QelMemoryStream aSmall(8, 8);
    aSmall.SetMaxSize(8);
    uint8_t aBytes[12] = {};
    // Twelve bytes do not fit a limit of 8, and the write is refused whole: the count is 0, not 8.
    EXPECT_EQ(aSmall.Write(aBytes, 12), 0u);
    EXPECT_EQ(aSmall.GetError(), STREAM_ERROR_OUTOFMEMORY);
}

TEST(Stream, ReadLine)
{
    QelMemoryStream s;
    // Both kinds of line end count, and neither is part of the line. The last line has none and is
    // still delivered.
    s << "one\r\ntwo\n\nlast";
    s.Seek(0);
    String a;
    const char* aLines[] = {"one", "two", "", "last"};
    for (const char* p : aLines)
    {
        ASSERT_TRUE(s.ReadLine(a));
        EXPECT_EQ(a, p);
    }
    // Meeting the end while reading the last line sets end of file but no error. The call after
    // that returns false and empties the string.
    EXPECT_FALSE(s.HasError());
    EXPECT_TRUE(s.IsEof());
    EXPECT_FALSE(s.ReadLine(a));
    EXPECT_EQ(a, "");
}

TEST(FileStream, Modes)
{
    TempDir aDir;
    String aName = aDir.Sub("f.bin");

    // Reading a missing file fails and creates nothing; 0x105 likewise.
    for (StreamMode nMode : {StreamMode(1), StreamMode(5), StreamMode(0x105)})
    {
        QelFileStream s(aName, nMode);
        EXPECT_FALSE(s.IsOpen());
        EXPECT_EQ(s.GetError(), STREAM_ERROR_FILENOTFOUND);
        uint8_t n;
        EXPECT_EQ(s.Read(&n, 1), 0u);
        // A stream that did not open stays usable: reading and seeking answer 0.
        EXPECT_EQ(s.Seek(STREAM_SEEK_TO_END), 0u);
        EXPECT_EQ(access(aName.GetStr(), F_OK), -1);
    }

    {   // 2 creates a missing file
        QelFileStream s(aName, 2);
        ASSERT_TRUE(s.IsOpen());
        s << "hello world";
    }
    EXPECT_EQ(ReadFile(aName), "hello world");

    {   // 2 on an existing file writes in place without truncating
        QelFileStream s(aName, 2);
        s << "HELLO";
    }
    EXPECT_EQ(ReadFile(aName), "HELLO world");

    {   // 3 reads and writes in place
        QelFileStream s(aName, 3);
        char aBuf[7] = {};
        EXPECT_EQ(s.Read(aBuf, 6), 6u);
        EXPECT_STREQ(aBuf, "HELLO ");
        // Goes back from 6 to 0. The five new letters cover bytes 0 to 4, and the read after them
        // goes on at 5 without a seek, taking the last six of the 11 bytes.
        s.SeekRel(-6);
        s << "jello";
        EXPECT_EQ(s.Read(aBuf, 6), 6u);
        EXPECT_EQ(std::string(aBuf, 6), " world");
        EXPECT_FALSE(s.HasError());
    }
    EXPECT_EQ(ReadFile(aName), "jello world");

    {   // 0x80A truncates
        QelFileStream s(aName, 0x80A);
        s << "new";
    }
    // Without truncation this would read "newlo world".
    EXPECT_EQ(ReadFile(aName), "new");

    {   // reading a write-only stream fails
        QelFileStream s(aName, 0x80A);
        char c;
        EXPECT_EQ(s.Read(&c, 1), 0u);
        EXPECT_TRUE(s.HasError());
    }
}

TEST(FileStream, OpenAndCloseWithoutWritingKeepsTheModificationTime)
{
    TempDir aDir;
    String aName = aDir.Sub("keep.bin");
    WriteFile(aName, std::string(1000, 'k'));
    // Far in the past, so a write at any point would give a clearly different time.
    struct timespec aOld = {1000000000, 0};
    struct timespec aTimes[2] = {aOld, aOld};
    ASSERT_EQ(utimensat(AT_FDCWD, aName.GetStr(), aTimes, 0), 0);

    for (StreamMode nMode : {StreamMode(1), StreamMode(2), StreamMode(3)})
    {
        QelFileStream s(aName, nMode);
        ASSERT_TRUE(s.IsOpen());
        // Mode 2 has no read bit, and reading there would only set an error.
        if (nMode & STREAM_READ)
        {
            char aBuf[100];
            s.Read(aBuf, sizeof(aBuf));
        }
        s.Seek(STREAM_SEEK_TO_END);
        s.Flush();
        s.Close();
        EXPECT_EQ(MTime(aName).tv_sec, aOld.tv_sec) << "mode " << nMode;
    }
}

// The pattern of in-place record updates: read, step back, write, read on, across buffer edges
// and with every buffer size including none.
TEST(FileStream, RecordUpdatesInPlaceWithAnyBufferSize)
{
    TempDir aDir;
    String aName = aDir.Sub("records.bin");
    // 728 divides neither 100 nor 4096, so records run across buffer edges. All twelve make 8736
    // bytes, which fit into the largest buffer at once.
    const uint32_t nRec = 728, nCount = 12;
    for (uint32_t nBuf : {0u, 1u, 100u, 728u, 4096u, 65536u})
    {
        std::string aData;
        for (uint32_t i = 0; i < nCount; ++i)
            aData += std::string(nRec, static_cast<char>('a' + i));
        WriteFile(aName, aData);

        QelFileStream s(aName, 3);
        s.SetBufferSize(nBuf);
        std::vector<char> aBuf(nRec);
        for (uint32_t i = 0; i < nCount; ++i)
        {
            ASSERT_EQ(s.Read(aBuf.data(), nRec), nRec);
            ASSERT_EQ(aBuf[0], static_cast<char>('a' + i)) << "buffer " << nBuf;
            // Picks records 1, 4, 7 and 10, so each update is followed by reads of untouched
            // records.
            if (i % 3 == 1)
            {
                // Steps back to the start of the record just read. After the write the position is
                // at the next record, and the loop reads on without another seek.
                s.SeekRel(-static_cast<int32_t>(nRec));
                std::string aNew(nRec, static_cast<char>('A' + i));
                ASSERT_EQ(s.Write(aNew.data(), nRec), nRec);
            }
        }
        // The last record ends exactly at the end of the file, so it takes one more read to meet
        // the end.
        uint8_t c;
        EXPECT_EQ(s.Read(&c, 1), 0u);
        EXPECT_TRUE(s.IsEof());
        s.Close();

        std::string aResult = ReadFile(aName);
        ASSERT_EQ(aResult.size(), nRec * nCount);
        for (uint32_t i = 0; i < nCount; ++i)
        {
            char cWant = static_cast<char>((i % 3 == 1 ? 'A' : 'a') + i);
            // Checking the first and the last byte of each record catches data that has slipped by
            // even one byte.
            EXPECT_EQ(aResult[i * nRec], cWant) << "record " << i << ", buffer " << nBuf;
            EXPECT_EQ(aResult[i * nRec + nRec - 1], cWant) << "record " << i << ", buffer " << nBuf;
        }
    }
}

TEST(FileStream, SeekToEndGivesTheSizeAndWritingThereAppends)
{
    TempDir aDir;
    String aName = aDir.Sub("append.bin");
    WriteFile(aName, "12345");
    QelFileStream s(aName, 3);
    // Seek returns the new position, so going to the end doubles as a way to ask for the size,
    // here with data still to come.
    EXPECT_EQ(s.Seek(STREAM_SEEK_TO_END), 5u);
    s << "67";
    EXPECT_EQ(s.Seek(STREAM_SEEK_TO_END), 7u);
    s.Seek(0);
    char aBuf[8] = {};
    // Asks for 8 and gets 7, which leaves the last zero of the array to end the string.
    EXPECT_EQ(s.Read(aBuf, 8), 7u);
    EXPECT_STREQ(aBuf, "1234567");
    s.Close();

    QelFileStream r(aName, 1);
    EXPECT_EQ(r.Seek(100), 7u);                   // a read-only stream stops at the end
}

TEST(FileStream, FolderIsNoFile)
{
    TempDir aDir;
    QelFileStream s(String(aDir.Path().c_str()), 1);
    // On Linux the system lets a folder be opened for reading, so the stream has to check for it
    // itself.
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.GetError(), STREAM_ERROR_ISDIRECTORY);
}

// Random mixes of reads, writes, seeks, flushes and buffer changes on a read-write file must
// behave as the same operations on a plain byte array.
TEST(FileStream, RandomOperationsMatchAByteArray)
{
    TempDir aDir;
    String aName = aDir.Sub("random.bin");
    // A fixed seed gives the same operations on each run, so the round and operation in a failure
    // message can be reproduced.
    uint32_t nSeed = 12345;
    auto Rand = [&nSeed](uint32_t n) {
        nSeed = nSeed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after few steps, so 8 of them are dropped. The
        // result is 0 to n - 1, and n must not be 0.
        return (nSeed >> 8) % n;
    };
    for (int nRound = 0; nRound < 20; ++nRound)
    {
        // 0 to 2999 bytes, so a round may start with an empty file.
        std::string aModel(Rand(3000), 'm');
        WriteFile(aName, aModel);
        QelFileStream s(aName, 3);
        // About half the rounds use a small buffer of 0 to 599 bytes, the others one of 4096.
        s.SetBufferSize(Rand(2) ? Rand(600) : 4096);
        uint32_t nPos = 0;
        for (int nOp = 0; nOp < 300; ++nOp)
        {
            switch (Rand(6))
            {
                case 0: {
                    uint32_t n = Rand(900);
                    std::string aGot(n, '\0');
                    uint32_t nGot = s.Read(aGot.data(), n);
                    // The position may be past the end after a seek. Without this test the
                    // unsigned subtraction would wrap to a huge number.
                    uint32_t nWant = nPos >= aModel.size() ? 0 : std::min<uint32_t>(n, aModel.size() - nPos);
                    ASSERT_EQ(nGot, nWant) << "round " << nRound << " op " << nOp;
                    if (nWant)
                    {
                        ASSERT_EQ(aGot.substr(0, nGot), aModel.substr(nPos, nWant));
                    }
                    nPos += nGot;
                    // A short read sets an error; clearing it keeps the end of the file from
                    // marking later operations.
                    s.ResetError();
                    break;
                }
                case 1: {
                    uint32_t n = Rand(900);
                    std::string aData(n, static_cast<char>('a' + Rand(26)));
                    ASSERT_EQ(s.Write(aData.data(), n), n);
                    if (n && aModel.size() < nPos + n)   // writing nothing extends nothing
                        aModel.resize(nPos + n, '\0');
                    // The gap was filled with zeros by the resize: with 10 bytes, position 15 and
                    // 5 to write, the model grows to 20 and bytes 10 to 14 are 0.
                    if (n)
                        aModel.replace(nPos, n, aData);
                    nPos += n;
                    break;
                }
                case 2:
                    // Up to 99 bytes past the end. A stream that may write accepts such a
                    // position, whereas a read-only one stops at the size.
                    nPos = Rand(static_cast<uint32_t>(aModel.size()) + 100);
                    ASSERT_EQ(s.Seek(nPos), nPos);
                    break;
                case 3: {
                    int32_t nOff = static_cast<int32_t>(Rand(1000)) - 500;
                    // Offsets run from -500 to 499. The sum is formed in 64 bits so that a
                    // negative result shows and can be held at 0.
                    int64_t nNew = std::max<int64_t>(0, int64_t(nPos) + nOff);
                    nPos = static_cast<uint32_t>(nNew);
                    ASSERT_EQ(s.SeekRel(nOff), nPos);
                    break;
                }
                case 4:
                    ASSERT_EQ(s.Seek(STREAM_SEEK_TO_END), aModel.size());
                    nPos = static_cast<uint32_t>(aModel.size());
                    break;
                default:
                    // Either choice may come while written data is still in the buffer; none of it
                    // may be lost and the position must not move.
                    if (Rand(2))
                        s.Flush();
                    else
                        s.SetBufferSize(Rand(700));
                    break;
            }
            ASSERT_EQ(s.Tell(), nPos);
        }
        s.Close();
        ASSERT_EQ(ReadFile(aName), aModel) << "round " << nRound;
    }
}

TEST(FileStream, FifosDevicesAndSocketsAreRefusedAtOnce)
{
    TempDir aDir;
    String aFifo = aDir.Sub("fifo");
    ASSERT_EQ(mkfifo(aFifo.GetStr(), 0600), 0);
    String aSocket = aDir.Sub("socket");
    const int nSocket = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(nSocket, 0);
    struct sockaddr_un aAddr = {};
    aAddr.sun_family = AF_UNIX;
    // sun_path is a short fixed array, so the length is checked before strcpy.
    ASSERT_LT(std::strlen(aSocket.GetStr()), sizeof(aAddr.sun_path));
    std::strcpy(aAddr.sun_path, aSocket.GetStr());
    ASSERT_EQ(bind(nSocket, reinterpret_cast<const struct sockaddr*>(&aAddr), sizeof(aAddr)), 0);
    // Closing the descriptor does not remove the name made by bind, so a socket file stays for the
    // test.
    close(nSocket);
    // Without a peer, opening the FIFO in any of these modes blocks for ever.
    const StreamMode aModes[] = {STREAM_READ, 5, 0x105, STREAM_WRITE, STREAM_READWRITE, 0x80A};
    // /dev/null would open at once in these modes, so its refusal has to come from the kind of
    // file and not from a failed open.
    for (const String& rName : {aFifo, aSocket, String("/dev/null")})
        for (StreamMode nMode : aModes)
        {
            QelFileStream s(rName, nMode);
            EXPECT_FALSE(s.IsOpen()) << rName.GetStr() << " " << nMode;
            EXPECT_EQ(s.GetError(), STREAM_ERROR_NOTAFILE) << rName.GetStr() << " " << nMode;
        }
    struct stat aStat;
    ASSERT_EQ(stat(aFifo.GetStr(), &aStat), 0);
    // None of the modes, the truncating one included, may have put a regular file in its place.
    EXPECT_TRUE(S_ISFIFO(aStat.st_mode));
}
