// Stored graphics: what a drawable draws, kept in the stored form and drawn again by the reader, and the
// pictures a save makes for entities of the drawing's own classes.
#include "KaDwgTestCore.h"
#include "KaDxfTestCore.h"
#include "KaBitBinaryData.h"
#include "KaCorpusFiles.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaDbHeaderTypes.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbObjectIterator.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDxfItems.h"
#include "KaGiRecordingDraw.h"
#include "KaProxyGraphicsReader.h"
#include "KaProxyGraphicsWriter.h"

#include <functional>
#include <map>

namespace
{
using Draw = std::function<void(KaGiWorldDraw*)>;

// A drawable whose drawing is the case's.
class KaCaseDrawable : public KaGiDrawable
{
public:
  // Must be set before worldDraw runs, since calling an empty std::function throws.
  Draw draw;
  bool worldDraw(KaGiWorldDraw* pWd) const override
  {
    draw(pWd);
    return true;
  }
};

// An entity of a class of the drawing's own (no fixed type): a circle and a line.
class KaDrawnEntity : public KaDbEntity
{
public:
  // Null except while a ProxyGraphicsSave test runs: its SetUp registers the class and its
  // TearDown removes it. Both isA and desc return this pointer, so an entity is of use only in
  // between.
  static inline KaRxClass* g_pDesc = nullptr;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    // Attaching passes the new object's first reference to the pointer; adding one instead would
    // leave the object never freed.
    return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDrawnEntity), kKaRxObjAttach);
  }

protected:
  bool subWorldDraw(KaGiWorldDraw* pWd) const override
  {
    // The save tests rely on this order and these values: primitive 0 is a circle of radius 3,
    // primitive 1 a polyline, which is how the line is drawn.
    pWd->geometry().circle(KaGePoint3d(1, 2, 0), 3.0, KaGeVector3d::kZAxis);
    const KaGePoint3d line[2] = {KaGePoint3d(0, 0, 0), KaGePoint3d(10, 5, 0)};
    pWd->geometry().polyline(2, line);
    return true;
  }
};

// Wraps the drawing code in a drawable on the stack and returns the stored form the writer makes
// of it. With no database given, the picture is made without reference to a drawing's tables.
std::string recorded(const Draw& draw, KaDb::DwgVersion version = KaDb::kDHL_CURRENT, KaDbDatabase* pDb = nullptr)
{
  KaStaticRxObject<KaCaseDrawable> drawable;
  drawable.draw = draw;
  KaProxyGraphicsWriter writer(pDb, version);
  writer.record(&drawable);
  return writer.bytes();
}

// The other half of `recorded`: the reader draws the bytes into `out`. What was drawn before an
// error stays in `out`, which the tests of damaged bytes rely on.
KaResult replay(const std::string& bytes, KaGiRecordingDraw& out, KaDbDatabase* pDb = nullptr)
{
  KaProxyGraphicsReader reader(pDb);
  return reader.draw(reinterpret_cast<const KaUInt8*>(bytes.data()), bytes.size(), &out);
}

// Each record's number and size, in order, and the first 32-bit value of its data.
struct Record
{
  KaInt32 opcode, size, first;
};
// Walks the records without the reader, so the raw numbers can be checked on their own. The bytes
// must hold whole records, as those from the writer do.
std::vector<Record> recordsOf(const std::string& bytes)
{
  const auto int32At = [&](std::size_t at) {
    KaUInt32 v = 0;
    for (int i = 0; i < 4; ++i)
      v |= KaUInt32(static_cast<KaUInt8>(bytes[at + i])) << (8 * i);
    return static_cast<KaInt32>(v);
  };
  std::vector<Record> out;
  // Records start after the picture's 8-byte header of total size and record count.
  for (std::size_t at = 8; at + 8 <= bytes.size();)
  {
    const KaInt32 size = int32At(at);
    // A record's size counts its own 8 bytes of size and number, so a 32-bit value fits in its
    // data only from size 12 on; shorter ones report 0.
    out.push_back({int32At(at + 4), size, size >= 12 ? int32At(at + 8) : 0});
    // A size of 0 would keep the loop on the same spot for ever and a negative one would send it
    // astray, so the walk ends here.
    if (size < 8)
      break;
    // A record of size 64 at offset 8 leads to the next at 72.
    at += static_cast<std::size_t>(size);
  }
  return out;
}

// The primitives of a drawing made straight into a recording drawing.
std::vector<KaGiRecordingDraw::Primitive> direct(const Draw& draw)
{
  // Draws with neither writer nor reader between, which gives the expected side for expectSame.
  KaStaticRxObject<KaCaseDrawable> drawable;
  drawable.draw = draw;
  KaGiRecordingDraw out;
  drawable.worldDraw(&out);
  return out.primitives;
}

// Points and vectors are compared within the library's tolerance, but radius and sweep must match
// exactly. The two size checks are ASSERTs because the indexing after them depends on equal
// lengths.
void expectSame(const std::vector<KaGiRecordingDraw::Primitive>& got, const std::vector<KaGiRecordingDraw::Primitive>& want)
{
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
  {
    SCOPED_TRACE(want[i].kind);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].rows, want[i].rows);
    EXPECT_EQ(got[i].columns, want[i].columns);
    ASSERT_EQ(got[i].points.size(), want[i].points.size());
    for (std::size_t k = 0; k < got[i].points.size(); ++k)
      EXPECT_TRUE(got[i].points[k].isEqualTo(want[i].points[k]));
    EXPECT_TRUE(got[i].center.isEqualTo(want[i].center));
    EXPECT_EQ(got[i].radius, want[i].radius);
    EXPECT_TRUE(got[i].normal.isEqualTo(want[i].normal));
    EXPECT_TRUE(got[i].startVector.isEqualTo(want[i].startVector));
    EXPECT_EQ(got[i].sweep, want[i].sweep);
    EXPECT_EQ(got[i].fillType, want[i].fillType);
    EXPECT_EQ(got[i].marker, want[i].marker);
  }
}

// Used whole as the 2 by 3 mesh and in part by the other cases. Two points lie off the plane z =
// 0, so a lost z value would show.
const KaGePoint3d kPoints[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}, {2, 1, 0}, {2, 0, -1}};

std::string hexOf(const std::string& bytes)
{
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Taken as unsigned so that the shift gives an index from 0 to 15; byte 0x48 becomes "48".
  for (unsigned char c : bytes)
  {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// The 310 chunks of the first entity of the DXF name, joined; the size group before them as "code=value".
std::string graphicsOf(const std::string& dxf, const std::string& entity, std::string& sizeGroup)
{
  // The name must stand right under a 0 group, so the same name under another code, as in a class
  // entry, does not match.
  std::size_t at = dxf.find("  0\n" + entity + "\n");
  if (at == std::string::npos)
    return {};
  // The entity ends at the next 0 group. With none left this is npos, and the comparisons below
  // let everything through to the end of the text.
  const std::size_t end = dxf.find("\n  0\n", at + 1);
  std::string hex;
  for (const char* code : {"\n 92\n", "\n160\n"})
    if (std::size_t g = dxf.find(code, at); g != std::string::npos && g < end)
    {
      // Both search strings are five characters long, so the value starts at g + 5. When neither
      // group is found, sizeGroup keeps what the caller put in it.
      const std::size_t value = g + 5;
      // std::stoi skips the leading line break and space, so "\n 92\n" gives 92 and a value of 72
      // yields "92=72".
      sizeGroup = std::to_string(std::stoi(std::string(code))) + "=" +
                  std::to_string(std::stoll(dxf.substr(value, dxf.find('\n', value) - value)));
      break;
    }
  while ((at = dxf.find("\n310\n", at)) != std::string::npos && at < end)
  {
    // Moves to the hex digits. The line break that ends them is still ahead, and the next search
    // needs it as the start of "\n310\n".
    at += 5;
    hex += dxf.substr(at, dxf.find('\n', at) - at);
  }
  std::string bytes;
  // Two digits make a byte, so "4800" gives 0x48 and 0x00; an odd digit at the end is left out.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}
} // namespace

struct DrawCase
{
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  Draw draw;
};

class ProxyGraphicsKinds : public ::testing::TestWithParam<DrawCase>
{
};

TEST_P(ProxyGraphicsKinds, ReadBackDrawsWhatWasDrawn)
{
  const Draw& draw = GetParam().draw;
  KaGiRecordingDraw out;
  ASSERT_EQ(replay(recorded(draw), out), eOk);
  // The same code is drawn once through the stored form and once directly; the two lists of
  // primitives must agree.
  expectSame(out.primitives, direct(draw));
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, ProxyGraphicsKinds,
    ::testing::Values(
        DrawCase{"polyline", [](KaGiWorldDraw* p) { p->geometry().polyline(4, kPoints); }},
        DrawCase{"polylineWithNormal",
                 [](KaGiWorldDraw* p) {
                   const KaGeVector3d normal(0, 0, 1);
                   p->geometry().polyline(3, kPoints, &normal);
                 }},
        DrawCase{"polygon", [](KaGiWorldDraw* p) { p->geometry().polygon(5, kPoints); }},
        DrawCase{"mesh", [](KaGiWorldDraw* p) { p->geometry().mesh(2, 3, kPoints); }},
        DrawCase{"circle", [](KaGiWorldDraw* p) { p->geometry().circle(KaGePoint3d(1, 2, 3), 4.5, KaGeVector3d(0, 1, 0)); }},
        DrawCase{"arc",
                 [](KaGiWorldDraw* p) {
                   p->geometry().circularArc(KaGePoint3d(1, 2, 3), 2.5, KaGeVector3d::kZAxis, KaGeVector3d(1, 0, 0), 1.25);
                 }},
        DrawCase{"xline", [](KaGiWorldDraw* p) { p->geometry().xline(kPoints[0], kPoints[2]); }},
        DrawCase{"ray", [](KaGiWorldDraw* p) { p->geometry().ray(kPoints[1], kPoints[3]); }},
        DrawCase{"moved",
                 [](KaGiWorldDraw* p) {
                   // One line is drawn under the transform and one after it is taken off. If the
                   // pop were lost in the stored form, the second line would come back shifted by
                   // (5, 6, 7).
                   KaGeMatrix3d move;
                   move.setToTranslation(KaGeVector3d(5, 6, 7));
                   p->geometry().pushModelTransform(move);
                   p->geometry().polyline(2, kPoints);
                   p->geometry().popModelTransform();
                   p->geometry().polyline(2, kPoints + 2);
                 }},
        DrawCase{"filledAndMarked",
                 [](KaGiWorldDraw* p) {
                   // Fill and marker change between the two primitives, so each must come back
                   // with its own: always and 7 for the polygon, never and 8 for the polyline.
                   p->subEntityTraits().setFillType(KaGiSubEntityTraits::kGiFillAlways);
                   p->subEntityTraits().setSelectionMarker(7);
                   p->geometry().polygon(3, kPoints);
                   p->subEntityTraits().setFillType(KaGiSubEntityTraits::kGiFillNever);
                   p->subEntityTraits().setSelectionMarker(8);
                   p->geometry().polyline(2, kPoints);
                 }},
        DrawCase{"nested",
                 [](KaGiWorldDraw* p) {
                   // The inner drawable lives on the stack, so it must be drawn before this lambda
                   // returns. The polyline after it shows that the outer drawing goes on.
                   KaStaticRxObject<KaCaseDrawable> inner;
                   inner.draw = [](KaGiWorldDraw* q) { q->geometry().circle(KaGePoint3d(9, 9, 0), 1.0, KaGeVector3d::kZAxis); };
                   p->geometry().draw(&inner);
                   p->geometry().polyline(2, kPoints);
                 }}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST(ProxyGraphicsForm, HeaderAndRecordsAreSizedLittleEndian)
{
  // The 56 bytes of data are seven doubles: three for the centre, one for the radius and three for
  // the normal.
  const std::string bytes = recorded([](KaGiWorldDraw* p) { p->geometry().circle(KaGePoint3d(1, 2, 3), 4, KaGeVector3d::kZAxis); });
  // Total 8 + one record of size 8 + 56: size, count, record size, opcode 2.
  ASSERT_EQ(bytes.size(), 72u);
  // Each group of eight digits is a 32-bit number with its low byte first: 48000000 is 72,
  // 40000000 is 64.
  EXPECT_EQ(hexOf(bytes.substr(0, 16)), "4800000001000000" "4000000002000000");
  // A picture with no primitives is no bytes at all, without even a header.
  EXPECT_EQ(recorded([](KaGiWorldDraw*) {}), "");
  // Traits alone draw nothing.
  EXPECT_EQ(recorded([](KaGiWorldDraw* p) { p->subEntityTraits().setThickness(2.0); }), "");
}

// Other readers know the records by these numbers and sizes.
TEST(ProxyGraphicsForm, RecordsBearTheNumbersOtherReadersKnow)
{
  const std::string bytes = recorded([](KaGiWorldDraw* p) {
    p->subEntityTraits().setSelectionMarker(7);
    p->subEntityTraits().setFillType(KaGiSubEntityTraits::kGiFillAlways);
    p->subEntityTraits().setTrueColor(KaCmEntityColor(10, 20, 30));
    p->subEntityTraits().setLineWeight(static_cast<KaDb::LineWeight>(50));
    p->subEntityTraits().setLineTypeScale(2.5);
    p->subEntityTraits().setThickness(1.5);
    KaGeMatrix3d move;
    move.setToTranslation(KaGeVector3d(5, 6, 7));
    p->geometry().pushModelTransform(move);
    const KaGeVector3d normal = KaGeVector3d::kZAxis;
    p->geometry().polyline(2, kPoints, &normal);
    p->geometry().popModelTransform();
  });
  // Keyed by record number, so a number written twice would keep its last size only.
  std::map<KaInt32, KaInt32> sizes;
  for (const Record& r : recordsOf(bytes))
    sizes[r.opcode] = r.size;
  // Each size is 8 plus the data: 12 holds a 32-bit value, 16 a double, 136 the sixteen doubles of
  // a matrix, and 8 nothing, for the pop. The polyline has a count, two points and a normal: 8 + 4
  // + 48 + 24 = 84. Comparing whole maps also catches a kind of record that was not asked for.
  const std::map<KaInt32, KaInt32> expected = {{19, 12}, {20, 12}, {22, 12}, {23, 12}, {24, 16}, {25, 16},
                                               {29, 136}, {31, 8}, {32, 8 + 4 + 2 * 24 + 24}};
  EXPECT_EQ(sizes, expected);
}

TEST(ProxyGraphicsForm, ColoursFollowTheVersionAndTraitsComeBack)
{
  const Draw draw = [](KaGiWorldDraw* p) {
    p->subEntityTraits().setTrueColor(KaCmEntityColor(10, 20, 30));
    p->subEntityTraits().setLineWeight(static_cast<KaDb::LineWeight>(50));
    p->subEntityTraits().setLineTypeScale(2.5);
    p->subEntityTraits().setThickness(1.5);
    p->geometry().polyline(2, kPoints);
  };
  KaGiRecordingDraw now;
  ASSERT_EQ(replay(recorded(draw, KaDb::kDHL_2018), now), eOk);
  // The traits are optional values, so one that was never stored can be told from one stored as
  // zero.
  ASSERT_TRUE(now.color.has_value());
  EXPECT_EQ(now.color->color(), KaCmEntityColor(10, 20, 30).color());
  EXPECT_EQ(now.lineWeight, std::optional<int>(50));
  EXPECT_EQ(now.linetypeScale, std::optional<double>(2.5));
  EXPECT_EQ(now.thickness, std::optional<double>(1.5));

  // Before 2004 a colour is its index; before 2000 there are no lineweights.
  KaGiRecordingDraw r14;
  ASSERT_EQ(replay(recorded(draw, KaDb::kDHL_R14), r14), eOk);
  ASSERT_TRUE(r14.color.has_value());
  EXPECT_TRUE(r14.color->isByACI());
  // The expected index is worked out from the same RGB value, not written here as a number.
  EXPECT_EQ(r14.color->colorIndex(), KaCmEntityColor(10, 20, 30).colorIndex());
  EXPECT_FALSE(r14.lineWeight.has_value());
}

TEST(ProxyGraphicsForm, DamagedBytesAreRefusedWithoutReadingPastThem)
{
  // Two records: the polyline starts at byte 8, and the circle takes the last 64 bytes, so cutting
  // ten bytes damages the circle alone.
  const std::string good = recorded([](KaGiWorldDraw* p) {
    p->geometry().polyline(3, kPoints);
    p->geometry().circle(KaGePoint3d(0, 0, 0), 1, KaGeVector3d::kZAxis);
  });
  KaGiRecordingDraw cut;
  // Cut inside the second record: the first is drawn, the cut reported.
  EXPECT_EQ(replay(good.substr(0, good.size() - 10), cut), eInvalidInput);
  ASSERT_EQ(cut.primitives.size(), 1u);
  EXPECT_EQ(cut.primitives[0].kind, "polyline");

  // A point count far past the record's bytes.
  std::string counted = good;
  // The count sits at byte 16, after the picture's header and the record's. Its three low bytes
  // now make 0x7F7F7F, or 8,355,711 points. The record's size is untouched, so the reader can
  // still step to the circle.
  counted[16] = counted[17] = counted[18] = '\x7F';
  KaGiRecordingDraw huge;
  EXPECT_EQ(replay(counted, huge), eInvalidInput);
  EXPECT_EQ(huge.primitives.size(), 1u); // the circle after it

  // A record size below its own header, and bytes too short for a header.
  std::string sized = good;
  // Changes the low byte of the first record's size. With no usable size there is no way to the
  // next record, so nothing is drawn.
  sized[8] = 4;
  KaGiRecordingDraw none;
  EXPECT_EQ(replay(sized, none), eInvalidInput);
  EXPECT_TRUE(none.primitives.empty());
  EXPECT_EQ(replay("abc", none), eInvalidInput);
  // Empty input is no error, which matches what the writer gives when nothing is drawn.
  EXPECT_EQ(replay("", none), eOk);

  // A pop the picture did not push leaves the drawer's own transform alone.
  KaGiRecordingDraw own;
  KaGeMatrix3d move;
  move.setToTranslation(KaGeVector3d(100, 0, 0));
  own.pushModelTransform(move);
  std::string popFirst = good;
  // Puts a record of size 8 and number 31, a pop, right behind the header. The length 8 is given
  // because the text holds zero bytes, at which a plain string would stop.
  popFirst.insert(8, std::string("\x08\0\0\0\x1F\0\0\0", 8));
  // Only the lowest byte of the total is rewritten below, so the new size must fit in it.
  ASSERT_LT(popFirst.size(), 256u);
  popFirst[0] = static_cast<char>(popFirst.size());
  popFirst[4] = 3; // the pop and the two primitives
  ASSERT_EQ(replay(popFirst, own), eOk);
  ASSERT_EQ(own.primitives.size(), 2u);
  // The first point was recorded as (0, 0, 0), so an x of 100 proves that the transform pushed
  // before the replay is still in force.
  EXPECT_TRUE(own.primitives[0].points[0].isEqualTo(KaGePoint3d(100, 0, 0)));
}

class ProxyGraphicsSave : public KaDwgTestCore
{
protected:
  void SetUp() override
  {
    // The base starts the system first, because the class is registered in it. TearDown goes the
    // other way round: the class is removed while the system is still up.
    KaDwgTestCore::SetUp();
    KaDrawnEntity::g_pDesc = newKaRxClass(L"KaDrawnEntity", KaDbEntity::desc(), &KaDrawnEntity::pseudoConstructor, 0, 0,
                                          0, L"DRAWNENTITY", L"Tests");
  }
  void TearDown() override
  {
    deleteKaRxClass(KaDrawnEntity::g_pDesc);
    // Leaves no pointer to the deleted class for the next test.
    KaDrawnEntity::g_pDesc = nullptr;
    KaDwgTestCore::TearDown();
  }
  // Adds one drawn entity to model space and returns its id. Pass pKeep to go on working with the
  // open entity; without it the local pointer is let go on return.
  static KaDbObjectId addDrawn(KaDbDatabase* pDb, KaDbEntityPtr* pKeep = nullptr)
  {
    KaDbEntityPtr pEntity(KaDrawnEntity::desc()->create());
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    const KaDbObjectId id = pModel->appendKaDbEntity(pEntity.get());
    if (pKeep)
      *pKeep = pEntity;
    return id;
  }
};

TEST_F(ProxyGraphicsSave, ACustomEntityCarriesItsPictureInDxf)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true);
  addDrawn(pDb.get());
  // One version on each side of the change in the size group: up to 2007 it is 92, later 160.
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2007, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(static_cast<int>(version));
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, version);
    std::string sizeGroup;
    const std::string bytes = graphicsOf(out, "DRAWNENTITY", sizeGroup);
    ASSERT_FALSE(bytes.empty()) << out.substr(out.find("DRAWNENTITY"), 400);
    EXPECT_EQ(sizeGroup, (version <= KaDb::kDHL_2007 ? "92=" : "160=") + std::to_string(bytes.size()));
    KaGiRecordingDraw back;
    // The drawing is handed to the reader so that stored layer and linetype numbers can be turned
    // back into its ids.
    ASSERT_EQ(replay(bytes, back, pDb.get()), eOk);
    ASSERT_EQ(back.primitives.size(), 2u);
    EXPECT_EQ(back.primitives[0].kind, "circle");
    EXPECT_EQ(back.primitives[0].radius, 3.0);
    EXPECT_EQ(back.primitives[1].kind, "polyline");
    // The entity's layer, by its place in the layer table; its linetype ByLayer by the number kept for it.
    ASSERT_TRUE(back.layer.has_value());
    EXPECT_EQ(*back.layer, pDb->getLayerZeroId());
    ASSERT_TRUE(back.linetype.has_value());
    EXPECT_EQ(*back.linetype, pDb->getLinetypeByLayerId());
    // The id found above does not show which number was stored, so the raw records are searched as
    // well.
    bool byLayer = false;
    for (const Record& r : recordsOf(bytes))
      byLayer = byLayer || (r.opcode == 18 && r.first == 32767);
    EXPECT_TRUE(byLayer);
  }
}

TEST_F(ProxyGraphicsSave, TheModuleMakesThePictureForTheEntity)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true);
  KaDbEntityPtr pEntity;
  addDrawn(pDb.get(), &pEntity);
  KaBitBinaryData data;
  KaDbEntityImpl::getImpl(pEntity.get())->createGrData(pEntity.get(), data, KaDb::kDHL_2018);
  KaProxyGraphicsWriter writer(pDb.get(), KaDb::kDHL_2018);
  writer.record(pEntity.get());
  // The entity's own path and a writer used directly must give the same bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getPtr()), data.size()), writer.bytes());
  // The data is counted in bits and must end on a whole byte.
  EXPECT_EQ(data.bitSize(), data.size() * 8u);

  // Graphics the entity carries are saved as they are.
  KaBitBinaryData made;
  const std::string kept = recorded([](KaGiWorldDraw* p) { p->geometry().ray(kPoints[0], kPoints[1]); });
  // Fills the entity's own buffer in place, as if the picture had come with it. It is a ray,
  // unlike the circle and line the entity draws, so a newly made picture could not pass for it.
  std::memcpy(KaDbEntityImpl::getImpl(pEntity.get())->getGrDataBuffer(static_cast<KaUInt32>(kept.size())), kept.data(),
              kept.size());
  const KaBinaryData& saved = KaDbEntityImpl::grDataToSave(pEntity.get(), KaDb::kDHL_2018, made);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.getPtr()), saved.size()), kept);
}

TEST_F(ProxyGraphicsSave, NoPictureWhenTheDrawingAsksForNone)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true);
  addDrawn(pDb.get());
  pDb->setPROXYGRAPHICS(0);
  std::string sizeGroup;
  EXPECT_EQ(graphicsOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018), "DRAWNENTITY", sizeGroup), "");
}

TEST_F(ProxyGraphicsSave, ACustomEntityCarriesItsPictureInDwg)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true);
  // Ids belong to one database, so the handle, which is saved with the drawing, is used to find
  // the entity again after reading.
  const KaDbHandle handle = addDrawn(pDb.get()).getHandle();
  const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
  KaDbDatabasePtr pBack = readBytes(dwg);
  const KaDbObjectId id = pBack->getKaDbObjectId(handle);
  KaDbEntityPtr pEntity = KaDbEntity::cast(id.safeOpenObject().get());
  ASSERT_TRUE(pEntity);
  KaUInt32 length = 0;
  const KaUInt8* pData = KaDbEntityImpl::getImpl(pEntity.get())->getGrData(length);
  ASSERT_GT(length, 0u);
  KaGiRecordingDraw back;
  KaProxyGraphicsReader reader(pBack.get());
  ASSERT_EQ(reader.draw(pData, length, &back), eOk);
  ASSERT_EQ(back.primitives.size(), 2u);
  EXPECT_EQ(back.primitives[0].kind, "circle");
}

// Drawings whose entities all have fixed types, or carry their pictures already, are saved the same whether
// pictures may be made or not: nothing is made for them.
TEST_F(ProxyGraphicsSave, DrawingsWithoutEntitiesToPictureAreSavedAsBefore)
{
  // The setting itself differs between the two saves, so it is cut out before comparing. The cut
  // runs from the variable's name to the end of its value and leaves the line break.
  const auto withoutSetting = [](std::string dxf) {
    const std::string item = "$PROXYGRAPHICS\n 70\n";
    const std::size_t at = dxf.find(item);
    if (at != std::string::npos)
      dxf.erase(at, dxf.find('\n', at + item.size()) - at);
    return dxf;
  };
  for (const char* name : {"2007_Line.dxf", "example_2018.dxf", "ezdxf_wipeout_door.dxf"})
  {
    SCOPED_TRACE(name);
    const std::string input = kaReadFile(std::filesystem::path(KA_CORPUS) / "dxf" / name);
    if (input.empty())
      GTEST_SKIP() << "no corpus";
    KaDbDatabasePtr pDb = readBytes(input);
    const std::string made = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    // The same database is saved a second time with pictures switched off; apart from the setting,
    // both texts must be equal.
    pDb->setPROXYGRAPHICS(0);
    EXPECT_EQ(withoutSetting(made), withoutSetting(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018)));
  }
  // One whose wipeout came without its picture gets one.
  const std::string input = kaReadFile(std::filesystem::path(KA_CORPUS) / "dxf" / "ezdxf_wipeout_random.dxf");
  KaDbDatabasePtr pDb = readBytes(input);
  std::string sizeGroup;
  const std::string bytes = graphicsOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018), "WIPEOUT", sizeGroup);
  KaGiRecordingDraw back;
  ASSERT_EQ(replay(bytes, back, pDb.get()), eOk);
  // Replaying no bytes also gives eOk, so it is this count that shows a picture was made.
  ASSERT_EQ(back.primitives.size(), 1u);
  EXPECT_EQ(back.primitives[0].kind, "polyline");
}

// The pictures other programs stored in the corpus drawings read whole: what the reader does not draw (text,
// shells) it passes over by size.
TEST(ProxyGraphicsForm, PicturesOtherProgramsMadeReadWhole)
{
  const std::vector<std::filesystem::path> files = kaCorpusFiles("dxf");
  if (files.empty())
    GTEST_SKIP() << "no corpus";
  int pictures = 0, drawn = 0;
  for (const std::filesystem::path& file : files)
  {
    const std::string text = kaReadFile(file);
    // Binary files are left out, because the hex digits below are taken from text groups.
    if (text.rfind("AutoCAD Binary DXF", 0) == 0)
      continue;
    const std::vector<std::pair<int, std::string>> groups = kaDxfGroups(text);
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
    {
      // A candidate is a size group with a 310 group directly behind it.
      if ((groups[i].first != 92 && groups[i].first != 160) || groups[i + 1].first != 310)
        continue;
      std::string bytes;
      for (std::size_t j = i + 1; j < groups.size() && groups[j].first == 310; ++j)
        for (std::size_t k = 0; k + 1 < groups[j].second.size(); k += 2)
          bytes.push_back(static_cast<char>(std::stoi(groups[j].second.substr(k, 2), nullptr, 16)));
      // Other objects' 92 and 310 groups hold other data: a picture begins with its own size.
      KaUInt32 total = 0;
      for (std::size_t k = 0; k < 4 && k < bytes.size(); ++k)
        total |= KaUInt32(static_cast<KaUInt8>(bytes[k])) << (8 * k);
      // The size must agree three ways: bytes collected, value of the group, and the picture's own
      // first number. For a lone circle all are 72. The length test comes first, so shorter data
      // is dropped before the group's text is parsed.
      if (bytes.size() < 8 || bytes.size() != std::stoull(groups[i].second) || total != bytes.size())
        continue;
      SCOPED_TRACE(file.filename().string() + " at group " + std::to_string(i));
      ++pictures;
      KaGiRecordingDraw out;
      EXPECT_EQ(replay(bytes, out), eOk);
      // May stay below the number of pictures, since one made only of records that are passed over
      // draws nothing.
      drawn += !out.primitives.empty();
    }
  }
  std::printf("corpus pictures: %d read, %d drawing something\n", pictures, drawn);
  // Without these two checks the test would pass even if the search found no picture at all.
  EXPECT_GT(pictures, 0);
  EXPECT_GT(drawn, 0);
}

// A picture read with an entity shows it where it was: once the entity moves, the save makes one anew.
TEST_F(ProxyGraphicsSave, AMovedEntityIsSavedWithAPictureWhereItIsNow)
{
  const std::string input = kaReadFile(std::filesystem::path(KA_CORPUS) / "dxf" / "ezdxf_wipeout_door.dxf");
  if (input.empty())
    GTEST_SKIP() << "no corpus";
  KaDbDatabasePtr pDb = readBytes(input);
  // Saves the drawing afresh on each call and returns the first point of the first wipeout's
  // picture. If there is none, the far point comes back both times, and the difference of 0 fails
  // the check for 100.
  const auto firstPoint = [&] {
    std::string sizeGroup;
    const std::string bytes = graphicsOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018), "WIPEOUT", sizeGroup);
    KaGiRecordingDraw back;
    EXPECT_EQ(replay(bytes, back, pDb.get()), eOk);
    return back.primitives.empty() || back.primitives[0].points.empty() ? KaGePoint3d(-1e9, 0, 0)
                                                                         : back.primitives[0].points[0];
  };
  const KaGePoint3d before = firstPoint();
  // Every wipeout of every block moves.
  KaDbBlockTablePtr pBlocks = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject().get());
  int moved = 0;
  // The picture looked at is that of the first wipeout in the file, whichever block holds it, so
  // all blocks are gone through.
  for (KaSmartPtr<KaDbSymbolTableIterator> block = pBlocks->newIterator(); !block->done(); block->step())
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block->getRecordId().safeOpenObject().get());
    for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
      KaDbEntityPtr pEntity = KaDbEntity::cast(it->entity(KaDb::kForWrite).get());
      if (pEntity->dxfTypeName() != L"WIPEOUT")
        continue;
      KaGeMatrix3d move;
      move.setToTranslation(KaGeVector3d(100, 0, 0));
      ASSERT_EQ(pEntity->transformBy(move), eOk);
      ++moved;
    }
  }
  // Lets go of the block table before the next save; the pointers made inside the loops are
  // already gone.
  pBlocks.release();
  ASSERT_GT(moved, 0);
  const KaGePoint3d after = firstPoint();
  // A picture kept from the input would give a difference of 0 here.
  EXPECT_NEAR(after.x - before.x, 100.0, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
}
