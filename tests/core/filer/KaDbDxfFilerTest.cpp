/*
 * Runs the value handling of the DXF filer base through an in-memory filer that keeps its groups
 * in a vector. A result buffer goes out through writeRb, which picks the writer from the type of
 * the group code; nextRb turns the next group back into a buffer, and copyItem passes one group
 * from filer to filer. The later tests take the optional writers, which drop a value equal to its
 * default unless defaults are included, and the marker groups. Groups come back in the order they
 * were written.
 */
#include "KaDxfCode.h"
#include "KaFilingTestCore.h"
#include "KaMemoryDxfFiler.h"
#include "KaResBuf.h"
#include "KaResultOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
class TextFiler : public KaFilingTestCore
{
protected:
  // A buffer of the code holding a value of its type (ids of this database).
  KaResBufPtr sample(int code)
  {
    // The setter has to suit the type that _getType gives for the code, so there is one sample per
    // type and not per code: 40 gets 1.25, 70 gets -300. A code without a value type leaves the
    // buffer with its code alone.
    KaResBufPtr p = KaResBuf::newRb(code);
    switch (KaDxfCode::_getType(code))
    {
    case KaDxfCode::kName:
    case KaDxfCode::kString:
    case KaDxfCode::kLayerName:
      p->setString(L"text");
      break;
    case KaDxfCode::kHandle:
      p->setHandle(KaDbHandle(0x2A));
      break;
    case KaDxfCode::kBool:
      p->setBool(true);
      break;
    case KaDxfCode::kInt8:
      p->setInt8(-5);
      break;
    case KaDxfCode::kInt16:
      p->setInt16(-300);
      break;
    case KaDxfCode::kInt32:
      p->setInt32(-70000);
      break;
    case KaDxfCode::kInt64:
      // This value needs more than 32 bits, so one cut to an Int32 on the way would come back as
      // 0.
      p->setInt64(KaInt64(1) << 40);
      break;
    case KaDxfCode::kReal:
    case KaDxfCode::kAngle:
      p->setDouble(1.25);
      break;
    case KaDxfCode::kPoint:
      p->setPoint3d(KaGePoint3d(1, 2, 3));
      break;
    case KaDxfCode::kBinaryChunk:
    {
      KaBinaryData bytes;
      bytes.append(7);
      bytes.append(8);
      p->setBinaryChunk(bytes);
      break;
    }
    default:
      if (KaDxfCode::isId(KaDxfCode::_getType(code)))
        p->setObjectId(idOf(0x2B));
      break;
    }
    return p;
  }
};

// Turns each group into "code:writer" and adds "/precision" when that is not zero: code 40 written
// by wrDouble with precision -1 reads "40:wrDouble/-1". Tests can then compare a whole run of
// groups in one step.
std::vector<std::string> writers(const KaMemoryDxfFilerBase& filer)
{
  std::vector<std::string> out;
  for (const auto& g : filer.groups)
    out.push_back(std::to_string(g.code) + ":" + g.writer + (g.precision ? "/" + std::to_string(g.precision) : ""));
  return out;
}

// One code of each value type that carries a value, and a few special ones.
const int kCodes[] = {-1, -2, 1, 5, 8, 9, 10, 40, 50, 62, 90, 160, 290, 280, 310, 320,
                      330, 340, 350, 360, 390, 1000, 1003, 1004, 1005, 1010, 1071, 5006};
} // namespace

TEST_F(TextFiler, WriteRbUsesTheWriterOfTheValueType)
{
  const struct
  {
    int code;
    const char* writer;
  } cases[] = {
      {8, "8:wrString"},      {1, "1:wrString"},         {1003, "1003:wrString"},  {1005, "1005:wrString"},
      {290, "290:wrBool"},    {280, "280:wrInt8"},       {70, "70:wrInt16"},       {90, "90:wrInt32"},
      {160, "160:wrInt64"},   {40, "40:wrDouble/-1"},    {50, "50:wrAngle/-1"},    {10, "10:wrPoint3d/-1"},
      {310, "310:wrBinaryChunk"}, {330, "330:wrObjectId"}, {-1, "-1:wrObjectId"}, {320, "320:wrObjectId"},
  };
  for (const auto& c : cases)
  {
    // A new filer for each case keeps the expected list down to the single group just written.
    KaMemoryDxfFiler filer;
    filer.setDatabase(m_pDb);
    filer.writeRb(sample(c.code));
    EXPECT_EQ(writers(filer), std::vector<std::string>{c.writer}) << c.code;
  }
  // These codes have no value type, so writeRb drops the buffer without an error and adds no
  // group. A null buffer, in contrast, throws.
  for (int valueLess : {80, -3, 5000, 5011})
  {
    KaMemoryDxfFiler filer;
    filer.writeRb(KaResBuf::newRb(valueLess));
    EXPECT_TRUE(filer.groups.empty()) << valueLess;
  }
  KaMemoryDxfFiler filer;
  EXPECT_EQ(kaResultOf([&] { filer.writeRb(nullptr); }), eNullObjectPointer);
}

TEST_F(TextFiler, BuffersSurviveWriteAndRead)
{
  KaMemoryDxfFiler filer;
  filer.setDatabase(m_pDb);
  std::vector<KaResBufPtr> written;
  for (int code : kCodes)
  {
    written.push_back(sample(code));
    filer.writeRb(written.back());
  }
  // Each nextRb takes one group, so reading in the order of writing pairs every buffer with its
  // own source.
  for (const KaResBufPtr& pWritten : written)
  {
    KaResBufPtr pRead = filer.nextRb();
    EXPECT_EQ(pRead->restype(), pWritten->restype());
    // A reference is read back as a handle, while the sample was given an id, so the buffers are
    // not compared directly. Both sides are resolved against the database and the ids compared.
    if (KaDxfCode::isId(KaDxfCode::_getType(pWritten->restype())))
    {
      EXPECT_EQ(pRead->getObjectId(m_pDb), pWritten->getObjectId(m_pDb)) << pWritten->restype();
    }
    else
    {
      EXPECT_TRUE(*pRead == *pWritten) << pWritten->restype();
    }
  }
  EXPECT_TRUE(filer.atEOF());
}

TEST_F(TextFiler, ReferencesComeBackAsHandlesExceptEntityNames)
{
  const KaDbObjectId id = idOf(0x2B);
  KaMemoryDxfFiler filer;
  filer.wrObjectId(330, id);
  filer.wrObjectId(-1, id);
  // Code 330 yields a buffer that holds the handle 0x2B, and getObjectId needs the database to
  // find the id. Code -1 yields the id itself through getEntName.
  KaResBufPtr pRef = filer.nextRb();
  EXPECT_EQ(pRef->getHandle(), KaDbHandle(0x2B));
  EXPECT_EQ(pRef->getObjectId(m_pDb), id);
  KaResBufPtr pName = filer.nextRb();
  EXPECT_EQ(pName->getEntName(), id);

  // Written back on a filer without a database, the handle cannot become an id.
  KaMemoryDxfFiler noDatabase;
  EXPECT_EQ(kaResultOf([&] { noDatabase.writeRb(pRef); }), eNoDatabase);
  // The entity name already carries its id, so it can be written where the handle above failed
  // with eNoDatabase.
  noDatabase.writeRb(pName);
  EXPECT_EQ(noDatabase.groups.at(0).id, id);
}

TEST_F(TextFiler, NextRbOfAValueLessCodeHoldsOnlyTheCode)
{
  KaMemoryDxfFiler filer;
  filer.wrInt16(80, 5);
  // The value 5 is dropped, but its group is still consumed; otherwise atEOF would stay false and
  // a reading loop would not advance.
  KaResBufPtr p = filer.nextRb();
  EXPECT_EQ(p->restype(), 80);
  EXPECT_TRUE(filer.atEOF());
}

TEST_F(TextFiler, CopyItemMovesOneGroupUnderItsCode)
{
  KaMemoryDxfFiler source;
  source.setDatabase(m_pDb);
  for (int code : kCodes)
    source.writeRb(sample(code));
  // Written directly, because writeRb would drop code 80 and the source would then have no such
  // group to copy.
  source.wrInt16(80, 9);
  // The target has no database, yet its ids must still equal those of the source.
  KaMemoryDxfFiler target;
  // One call more than there are codes, 29 for 28, so the last one meets the group of code 80. It
  // must move the source on to its end while adding nothing to the target.
  for (std::size_t i = 0; i < std::size(kCodes) + 1; ++i)
    target.copyItem(&source);
  EXPECT_TRUE(source.atEOF());
  ASSERT_EQ(target.groups.size(), std::size(kCodes)); // code 80 is taken and not written
  for (std::size_t i = 0; i < std::size(kCodes); ++i)
  {
    const auto& from = source.groups[i];
    const auto& to = target.groups[i];
    EXPECT_EQ(to.code, from.code);
    EXPECT_EQ(to.text, from.text) << from.code;
    EXPECT_EQ(to.integer, from.integer) << from.code;
    EXPECT_EQ(to.real, from.real) << from.code;
    EXPECT_EQ(to.point, from.point) << from.code;
    EXPECT_EQ(to.bytes, from.bytes) << from.code;
    EXPECT_EQ(to.id, from.id) << from.code;
  }
  // Index 7 is code 40 and index 8 is code 50 in kCodes. Both carry a double, so only the writer's
  // name shows that a length and an angle were kept apart.
  EXPECT_EQ(target.groups[7].writer, "wrDouble");
  EXPECT_EQ(target.groups[7].precision, -1);
  EXPECT_EQ(target.groups[8].writer, "wrAngle");
}

TEST(KaDbDxfFilerOptional, WrittenWhenDifferentOrWhenDefaultsAreIncluded)
{
  using Call = std::function<void(KaDbDxfFiler&)>;
  // NaN equals nothing, itself included, so a NaN value counts as different from a NaN default and
  // is written.
  const double nan = std::nan("");
  // Each row has one call whose value equals its default and one whose value differs. Doubles are
  // compared exactly, so 1.0 against 1.0 + 1e-15 is written, while points allow a tolerance, so 2
  // against 2 + 1e-12 counts as equal. The string and id writers take no default argument: an
  // empty string and a null id are the values they leave out.
  const struct
  {
    const char* name;
    Call equal;
    Call different;
  } writers[] = {
      {"Bool", [](auto& f) { f.wrBoolOpt(290, true, true); }, [](auto& f) { f.wrBoolOpt(290, true, false); }},
      {"Int8", [](auto& f) { f.wrInt8Opt(280, 1, 1); }, [](auto& f) { f.wrInt8Opt(280, 1, 2); }},
      {"UInt8", [](auto& f) { f.wrUInt8Opt(280, 200, 200); }, [](auto& f) { f.wrUInt8Opt(280, 200, 201); }},
      {"Int16", [](auto& f) { f.wrInt16Opt(70, -1, -1); }, [](auto& f) { f.wrInt16Opt(70, -1, 1); }},
      {"UInt16", [](auto& f) { f.wrUInt16Opt(70, 9, 9); }, [](auto& f) { f.wrUInt16Opt(70, 9, 8); }},
      {"Int32", [](auto& f) { f.wrInt32Opt(90, 5, 5); }, [](auto& f) { f.wrInt32Opt(90, 5, 6); }},
      {"UInt32", [](auto& f) { f.wrUInt32Opt(90, 5, 5); }, [](auto& f) { f.wrUInt32Opt(90, 5, 6); }},
      {"Int64", [](auto& f) { f.wrInt64Opt(160, 5, 5); }, [](auto& f) { f.wrInt64Opt(160, 5, 6); }},
      {"UInt64", [](auto& f) { f.wrUInt64Opt(160, 5, 5); }, [](auto& f) { f.wrUInt64Opt(160, 5, 6); }},
      {"Double", [](auto& f) { f.wrDoubleOpt(40, 1.0, 1.0); }, [](auto& f) { f.wrDoubleOpt(40, 1.0, 1.0 + 1e-15); }},
      {"DoubleNaN", [](auto& f) { f.wrDoubleOpt(40, 1.0, 1.0); }, [=](auto& f) { f.wrDoubleOpt(40, nan, nan); }},
      {"Angle", [](auto& f) { f.wrAngleOpt(50, 0.5, 0.5); }, [=](auto& f) { f.wrAngleOpt(50, 0.5, nan); }},
      {"Point2d", [](auto& f) { f.wrPoint2dOpt(10, {1, 2}, {1, 2 + 1e-12}); },
       [](auto& f) { f.wrPoint2dOpt(10, {1, 2}, {1, 3}); }},
      {"Point3d", [](auto& f) { f.wrPoint3dOpt(10, {1, 2, 3}, {1, 2, 3}); },
       [](auto& f) { f.wrPoint3dOpt(10, {1, 2, 3}, {1, 2, 4}); }},
      {"Vector2d", [](auto& f) { f.wrVector2dOpt(11, {1, 0}, {1, 0}); },
       [](auto& f) { f.wrVector2dOpt(11, {1, 0}, {0, 1}); }},
      {"Vector3d", [](auto& f) { f.wrVector3dOpt(210, {0, 0, 1}, {0, 0, 1}); },
       [](auto& f) { f.wrVector3dOpt(210, {0, 0, 1}, {0, 1, 0}); }},
      {"String", [](auto& f) { f.wrStringOpt(1, KaString()); }, [](auto& f) { f.wrStringOpt(1, L"x"); }},
      {"ObjectId", [](auto& f) { f.wrObjectIdOpt(330, KaDbObjectId::kNull); },
       [](auto& f) { f.wrObjectIdOpt(330, KaDbObjectId(reinterpret_cast<KaDbStub*>(0x10))); }},
  };
  for (const auto& w : writers)
  {
    for (bool include : {false, true})
    {
      KaMemoryDxfFiler filer;
      filer.setIncludesDefaultValues(include);
      // Both calls go to the same filer, so the counts add up. With defaults included they run 1
      // then 2, without them 0 then 1.
      w.equal(filer);
      EXPECT_EQ(filer.groups.size(), include ? 1u : 0u) << w.name << " equal, defaults " << include;
      w.different(filer);
      EXPECT_EQ(filer.groups.size(), include ? 2u : 1u) << w.name << " different, defaults " << include;
    }
  }
}

TEST(KaDbDxfFilerOptional, PrecisionIsPassedOn)
{
  KaMemoryDxfFiler filer;
  filer.wrDoubleOpt(40, 2.0, 1.0, 6);
  // No precision is given here, and the group records -1, the same value writeRb passes. The calls
  // on either side hand on their own 6 and 3.
  filer.wrAngleOpt(50, 2.0, 1.0);
  filer.wrPoint3dOpt(10, {1, 1, 1}, {0, 0, 0}, 3);
  EXPECT_EQ(writers(filer), (std::vector<std::string>{"40:wrDouble/6", "50:wrAngle/-1", "10:wrPoint3d/3"}));
}

TEST(KaDbDxfFilerMarkers, SubclassEmbeddedObjectAndChunks)
{
  KaMemoryDxfFiler filer;
  filer.wrSubclassMarker(L"AcDbEntity");
  filer.wrEmbeddedObjectStart();
  KaBinaryData bytes;
  bytes.append(1);
  bytes.append(2);
  bytes.append(3);
  filer.wrBinaryChunk(310, bytes);
  // An empty chunk still makes a group of its own; leaving it out would lose the fact that it was
  // written.
  filer.wrBinaryChunk(310, KaBinaryData());
  EXPECT_EQ(writers(filer),
            (std::vector<std::string>{"100:wrString", "101:wrString", "310:wrBinaryChunk", "310:wrBinaryChunk"}));
  EXPECT_EQ(filer.groups[0].text, KaString(L"AcDbEntity"));
  EXPECT_EQ(filer.groups[1].text, KaString(L"Embedded Object"));
  EXPECT_EQ(filer.groups[2].bytes, bytes);
  EXPECT_TRUE(filer.groups[3].bytes.isEmpty());
  // The item has to be taken before its value can be read. The first one is the subclass marker,
  // stored as an ordinary string under code 100.
  filer.nextItem();
  EXPECT_EQ(filer.rdString(), KaString(L"AcDbEntity"));
}
