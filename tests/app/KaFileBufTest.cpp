/*
 * Checks the three file streams against real files in a temporary folder: the base stream that
 * reads and writes, the reader that works through pages of 8192 bytes, and the writer. Refusals
 * arrive as thrown errors, which kaResultOf turns into result codes to compare. Content is checked
 * either through the stream or by reading the file back once the stream is closed. The reader's
 * pageReads counter shows whether a jump was served from pages it already holds.
 */
#include "KaAppTestFiles.h"
#include "KaRdFileBuf.h"
#include "KaResultOf.h"
#include "KaRxObjectImpl.h"
#include "KaRxSystemServices.h"
#include "KaWrFileBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
using Reader = KaRxObjectImpl<KaRdFileBuf>;
using Writer = KaRxObjectImpl<KaWrFileBuf>;
using Base = KaRxObjectImpl<KaBaseFileBuf>;

KaString wide(const QString& path)
{
  return KaString(path.toUtf8().constData());
}

// Bytes whose value tells their position.
QByteArray pattern(int size)
{
  // The page number goes into the upper four bits and a count modulo 7 into the lower ones: byte
  // 8193 is 1 * 16 + 8193 % 7 = 19. Equal offsets in neighbouring pages therefore differ mostly by
  // page, which exposes a read from the wrong one. The page part repeats after 16 pages, beyond
  // the sizes whose content is compared here.
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i / 8192) * 16 + i % 7);
  return bytes;
}

constexpr KaUInt32 kRead = Zev::kFileRead;
constexpr KaUInt32 kReadWrite = Zev::kFileRead | Zev::kFileWrite;
} // namespace

TEST(FileStreams, RefusalsToOpen)
{
  KaAppTestFiles files;
  const KaString folder = wide(files.path(QString()));
  const KaString existing = wide(files.write(QStringLiteral("a.bin"), "keep"));
  // A folder is refused under each of the five creation values, also those that may create a file.
  for (KaUInt32 creation = 1; creation <= 5; ++creation)
  {
    Base stream;
    EXPECT_EQ(kaResultOf([&] { stream.open(folder, Zev::kShareDenyNo, kReadWrite, creation); }), eCantOpenFile)
        << creation;
  }
  Base stream;
  EXPECT_EQ(kaResultOf([&] { stream.open(KaString(), Zev::kShareDenyNo, kRead, Zev::kOpenExisting); }), eNoFileName);
  // Six lies outside the creation values and gets its own code, though the file itself exists.
  EXPECT_EQ(kaResultOf([&] { stream.open(existing, Zev::kShareDenyNo, kRead, 6); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { stream.open(existing + L"x", Zev::kShareDenyNo, kRead, Zev::kOpenExisting); }),
            eCantOpenFile);
  Writer writer;
  // The writer refuses an access without writing, and the reader below refuses one that includes
  // it; the file could be opened in both cases.
  EXPECT_EQ(kaResultOf([&] { writer.open(existing, Zev::kShareDenyNo, kRead, Zev::kOpenExisting); }), eCantOpenFile);
  Reader reader;
  EXPECT_EQ(kaResultOf([&] { reader.open(existing, Zev::kShareDenyNo, kReadWrite, Zev::kOpenExisting); }),
            eCantOpenFile);
}

TEST(FileStreams, CreatingNeverTruncatesAnExistingFileUnasked)
{
  KaAppTestFiles files;
  const QString existing = files.write(QStringLiteral("a.bin"), "keep");
  {
    Base stream;
    EXPECT_EQ(kaResultOf([&] { stream.open(wide(existing), Zev::kShareDenyNo, Zev::kFileWrite, Zev::kCreateNew); }),
              eCantOpenFile);
  }
  {
    Base stream;
    // Opening an existing file this way must keep its four bytes; the length is checked here and
    // the content after the stream has gone.
    stream.open(wide(existing), Zev::kShareDenyNo, Zev::kFileWrite, Zev::kOpenAlways);
    EXPECT_EQ(stream.length(), 4u);
  }
  EXPECT_EQ(KaAppTestFiles::read(existing), QByteArray("keep"));
  {
    Base stream;
    // Emptying the file takes an explicit request, in contrast to the two openings above.
    stream.open(wide(existing), Zev::kShareDenyNo, kReadWrite, Zev::kTruncateExisting);
    EXPECT_EQ(stream.length(), 0u);
  }
  Base stream;
  stream.open(wide(files.path(QStringLiteral("new.bin"))), Zev::kShareDenyNo, Zev::kFileWrite, Zev::kCreateNew);
  EXPECT_EQ(stream.length(), 0u);
  EXPECT_EQ(stream.getAccessMode(), Zev::kFileWrite);
  EXPECT_EQ(stream.getShareMode(), 0x40u);
}

TEST(FileStreams, BaseStreamReadsWritesAndSeeks)
{
  KaAppTestFiles files;
  const QString path = files.write(QStringLiteral("a.bin"), "abcdef");
  Base stream;
  stream.open(wide(path), Zev::kShareDenyNo, kReadWrite, Zev::kOpenExisting);
  EXPECT_EQ(stream.getByte(), 'a');
  // A write after a read lands at the position; the length grows only past the old end.
  stream.putByte('X');
  EXPECT_EQ(stream.length(), 6u);
  // One before the end of six bytes is position 5, so "YZ" replaces the "f" and adds one byte: the
  // file is now "aXcdeYZ".
  stream.seek(-1, KaDb::kSeekFromEnd);
  stream.putBytes("YZ", 2);
  EXPECT_EQ(stream.length(), 7u);
  EXPECT_EQ(stream.tell(), 7u);
  EXPECT_TRUE(stream.isEof());
  EXPECT_EQ(kaResultOf([&] { stream.getByte(); }), eEndOfFile);
  stream.seek(2, KaDb::kSeekFromStart);
  char buffer[10];
  // Five bytes are left from position 2. The request for ten is refused as a whole and the
  // position stays, so a caller can retry with a smaller size.
  EXPECT_EQ(kaResultOf([&] { stream.getBytes(buffer, 10); }), eEndOfFile);
  EXPECT_EQ(stream.tell(), 2u);
  // Each of these lands at -1: from the start, from the current position 2, and from the end at 7.
  const struct
  {
    KaInt64 offset;
    KaDb::FilerSeekType origin;
  } refused[] = {{-1, KaDb::kSeekFromStart}, {-3, KaDb::kSeekFromCurrent}, {-8, KaDb::kSeekFromEnd}};
  for (const auto& r : refused)
    EXPECT_EQ(kaResultOf([&] { stream.seek(r.offset, r.origin); }), eFileInternalErr);
  stream.seek(3, KaDb::kSeekFromStart);
  // The cut is made at the current position, so the seek to 3 decides what remains: "aXc".
  stream.truncate();
  EXPECT_EQ(stream.length(), 3u);
  stream.close();
  // A closed stream answers with the all-ones length instead of throwing, and its access mode is
  // back to zero.
  EXPECT_EQ(stream.length(), static_cast<KaUInt64>(-1));
  EXPECT_EQ(stream.getAccessMode(), 0u);
  EXPECT_EQ(KaAppTestFiles::read(path), QByteArray("aXc"));
}

TEST(FileStreams, DeleteOnCloseRemovesTheFileWhenTheStreamEnds)
{
  KaAppTestFiles files;
  const QString path = files.path(QStringLiteral("scratch.bin"));
  {
    Writer stream;
    stream.open(wide(path), Zev::kShareDenyNo, Zev::kFileWrite | Zev::kFileDeleteOnClose, Zev::kCreateAlways);
    stream.putBytes("data", 4);
    // Closing alone leaves the file in place; it goes when the stream object is destroyed, which
    // is why the stream has a scope of its own.
    stream.close();
    EXPECT_TRUE(QFile::exists(path));
  }
  EXPECT_FALSE(QFile::exists(path));
}

TEST(FileStreams, ReadStreamOverAnEmptyFileHasNothingToRead)
{
  KaAppTestFiles files;
  Reader stream;
  stream.open(wide(files.write(QStringLiteral("empty.bin"), QByteArray())), Zev::kShareDenyNo, kRead,
              Zev::kOpenExisting);
  // With no bytes at all the stream is at its end from the start, and even a one-byte read is
  // refused.
  EXPECT_TRUE(stream.isEof());
  EXPECT_EQ(kaResultOf([&] { stream.getByte(); }), eEndOfFile);
  char c;
  EXPECT_EQ(kaResultOf([&] { stream.getBytes(&c, 1); }), eEndOfFile);
  // Calls that would change the file are refused by kind, not with an end-of-file or write error.
  EXPECT_EQ(kaResultOf([&] { stream.putByte(1); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { stream.truncate(); }), eNotApplicable);
}

TEST(FileStreams, ReadStreamServesJumpsFromItsPages)
{
  KaAppTestFiles files;
  const QByteArray bytes = pattern(20000);
  Reader stream;
  stream.open(wide(files.write(QStringLiteral("a.bin"), bytes)), Zev::kShareDenyNo, kRead, Zev::kOpenExisting);
  EXPECT_EQ(stream.length(), 20000u);
  EXPECT_EQ(stream.getByte(), static_cast<KaUInt8>(bytes[0]));
  stream.seek(16384, KaDb::kSeekFromStart);
  EXPECT_EQ(stream.getByte(), static_cast<KaUInt8>(bytes[16384]));
  // Pages 0 and 2 have been read by now. Going back to offset 100 falls in page 0 and must not
  // raise the count.
  const KaUInt32 reads = stream.pageReads();
  stream.seek(100, KaDb::kSeekFromStart);
  EXPECT_EQ(stream.getByte(), static_cast<KaUInt8>(bytes[100]));
  EXPECT_EQ(stream.pageReads(), reads);

  // Reads across page ends, and the refusals at the end.
  std::vector<char> buffer(9000);
  // Bytes 8000 to 16999 touch three pages: the tail of page 0, the whole of page 1 and the head of
  // page 2.
  stream.seek(8000, KaDb::kSeekFromStart);
  stream.getBytes(buffer.data(), 9000);
  EXPECT_EQ(QByteArray(buffer.data(), 9000), bytes.mid(8000, 9000));
  EXPECT_EQ(stream.tell(), 17000u);
  stream.seek(19995, KaDb::kSeekFromStart);
  // 19995 + 10 passes the end at 20000, so nothing is consumed and the position stays.
  EXPECT_EQ(kaResultOf([&] { stream.getBytes(buffer.data(), 10); }), eEndOfFile);
  EXPECT_EQ(stream.tell(), 19995u);
  EXPECT_EQ(stream.seek(0, KaDb::kSeekFromEnd), 20000u);
  EXPECT_EQ(stream.tell(), 20000u);
  EXPECT_TRUE(stream.isEof());
  EXPECT_EQ(kaResultOf([&] { stream.getByte(); }), eEndOfFile);
  EXPECT_EQ(kaResultOf([&] { stream.seek(-1, KaDb::kSeekFromStart); }), eFileInternalErr);
}

TEST(FileStreams, ReadStreamTakesLargeReadsStraightFromTheFile)
{
  // Reads of a page or more, from any place (within a page, at a page's start, near the end), give the file's
  // bytes and leave the stream where a byte-by-byte read would: its position, the next byte, a jump back.
  KaAppTestFiles files;
  const QByteArray bytes = pattern(100 * 1000);
  Reader stream;
  stream.open(wide(files.write(QStringLiteral("a.bin"), bytes)), Zev::kShareDenyNo, kRead, Zev::kOpenExisting);
  struct Case
  {
    KaInt64 from;
    KaUInt32 size;
  };
  // The cases cover exactly one page, a start on the last byte of a page (8191), an end one byte
  // before the file's end (50000 + 49999) and ends exactly on it (60000 + 40000 and 3 + 99997).
  const Case cases[] = {{0, 8192}, {0, 30000}, {100, 8192}, {8192, 16384}, {8191, 40000}, {50000, 49999},
                        {60000, 40000}, {3, 99997}, {16384, 8193}};
  std::vector<char> buffer(100 * 1000);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.from);
    SCOPED_TRACE(c.size);
    stream.seek(c.from, KaDb::kSeekFromStart);
    stream.getBytes(buffer.data(), c.size);
    EXPECT_EQ(QByteArray(buffer.data(), static_cast<int>(c.size)),
              bytes.mid(static_cast<int>(c.from), static_cast<int>(c.size)));
    const KaInt64 end = c.from + c.size;
    EXPECT_EQ(stream.tell(), static_cast<KaUInt64>(end));
    EXPECT_EQ(stream.isEof(), end == 100 * 1000);
    // A read that ended on the last byte has no next byte to compare.
    if (end < 100 * 1000)
    {
      EXPECT_EQ(stream.getByte(), static_cast<KaUInt8>(bytes[static_cast<int>(end)]));
    }
    // Jumping back into the range just read shows that a large read leaves no stale page or offset
    // behind.
    stream.seek(c.from + 1, KaDb::kSeekFromStart);
    EXPECT_EQ(stream.getByte(), static_cast<KaUInt8>(bytes[static_cast<int>(c.from + 1)]));
  }
  // Beyond the end nothing is read and the place stays.
  stream.seek(90000, KaDb::kSeekFromStart);
  // 90000 + 10001 is one byte more than the file holds.
  EXPECT_EQ(kaResultOf([&] { stream.getBytes(buffer.data(), 10001); }), eEndOfFile);
  EXPECT_EQ(stream.tell(), 90000u);
}

TEST(FileStreams, ReadStreamReplacesThePageUsedLongestAgo)
{
  KaAppTestFiles files;
  // Ten pages of 8192 bytes, more than the eight that the stream is expected to keep.
  const QByteArray bytes = pattern(80 * 1024);
  Reader stream;
  stream.open(wide(files.write(QStringLiteral("a.bin"), bytes)), Zev::kShareDenyNo, kRead, Zev::kOpenExisting);
  auto byteAt = [&](KaInt64 offset) {
    stream.seek(offset, KaDb::kSeekFromStart);
    return stream.getByte();
  };
  for (int page = 0; page < 8; ++page)
    byteAt(page * 8192 + 1);
  EXPECT_EQ(stream.pageReads(), 8u);
  byteAt(8192 + 5); // page 1 used again: page 0 is now the oldest
  EXPECT_EQ(stream.pageReads(), 8u);
  // Page 8 is the ninth different page, so it costs one read and pushes out page 0.
  EXPECT_EQ(byteAt(8 * 8192 + 3), static_cast<KaUInt8>(bytes[8 * 8192 + 3]));
  EXPECT_EQ(stream.pageReads(), 9u);
  byteAt(8192 + 7); // page 1 stayed
  EXPECT_EQ(stream.pageReads(), 9u);
  EXPECT_EQ(byteAt(10), static_cast<KaUInt8>(bytes[10])); // page 0 went
  EXPECT_EQ(stream.pageReads(), 10u);
}

TEST(FileStreams, AFailedWriteGivesTheSystemsReason)
{
  // This device refuses writes for lack of space; where a system has none, the test is skipped.
  if (!QFileInfo::exists(QStringLiteral("/dev/full")))
    GTEST_SKIP() << "no /dev/full";
  Writer stream;
  stream.open(KaString("/dev/full"), Zev::kShareDenyNo, Zev::kFileWrite, Zev::kOpenExisting);
  const QByteArray bytes = pattern(1 << 20);
  KaString description;
  try
  {
    stream.putBytes(bytes.constData(), static_cast<KaUInt32>(bytes.size()));
    // Closing is inside the try as well, so the error counts whichever of the two calls reports
    // it.
    stream.close();
  }
  catch (const KaError& e)
  {
    description = e.description();
  }
  const std::string text = description.toUtf8();
  const std::string reason = std::string("/dev/full: ") + std::strerror(ENOSPC);
  // Compares just the end of the description, as other text may come first. The min keeps the
  // start from wrapping below zero when the description is shorter; if nothing was thrown it is
  // empty and the comparison fails.
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), reason.size())), reason) << text;
}
