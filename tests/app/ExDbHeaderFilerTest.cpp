/*
 * Checks how ExDbHeaderFiler passes a drawing's header through a filer, one named item at a time.
 * Some tests give it a map as the keeper of values, so that the layout for a version and filer
 * type can be seen without a database. Others use the database's own keeper, where an item may be
 * packed, converted or refused on its way to a variable. A round trip sets the filer's version and
 * type, writes, rewinds and reads with the same filer. The database tests bracket their work with
 * init and uninit of a CConvertor, and an inner block releases their databases before uninit.
 */
#include "CConvertor.h"
#include "ExDbHeaderDatabaseValues.h"
#include "ExDbHeaderFiler.h"
#include "KaDbAnnotationScale.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbHeaderLoadInfo.h"
#include "KaDbHeaderVariables.h"
#include "KaDimensionInfo.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbXrecord.h"
#include "KaMemoryDwgFiler.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
using Value = ExDbHeaderValues::Value;

// Keeps values by item name. Writing gives every item a value of its kind made from its name;
// it records the names asked for, in order.
class MapValues : public ExDbHeaderValues
{
public:
  // A value already in the map is returned whatever kind is asked for, which lets a test plant a
  // value before writing. Without one, a value is made from the name's hash, so the same name
  // gives the same value throughout a run.
  Value value(const KaString& name, Kind kind, Binding) override
  {
    // Recorded before the lookup, so planted items and repeated requests are listed too.
    asked.push_back(name.str());
    if (auto it = values.find(name.str()); it != values.end())
      return it->second;
    // The remainder plus one lies between 1 and 100. That fits even a signed 8-bit item, so
    // made-up integers are filed unchanged and cause no range reports, and an integer lost on the
    // way cannot pass as a zero.
    const KaInt64 h = static_cast<KaInt64>(std::hash<std::wstring>()(name.str()) % 100) + 1;
    Value v;
    switch (kind)
    {
    case Bool:
      v = (h % 2) == 1;
      break;
    case Int8:
    case UInt8:
    case Int16:
    case Int32:
    case Int64:
      v = h;
      break;
    case Double:
      // Eighths have an exact binary form (h = 3 gives 0.375), so a value read back can be
      // compared with ==.
      v = static_cast<double>(h) / 8.0;
      break;
    case String:
      v = name;
      break;
    case DbHandle:
      v = KaDbHandle(static_cast<KaUInt64>(h));
      break;
    case HardPointer:
    case HardOwner:
      // The address is just a number, a multiple of 16 between 16 and 1600, with no stub at that
      // place. Such an id may be passed on and compared by address but must not be dereferenced.
      v = KaDbObjectId(reinterpret_cast<KaDbStub*>(static_cast<std::uintptr_t>(h * 16)));
      break;
    case Point2d:
      v = KaGePoint2d(static_cast<double>(h), 2.0);
      break;
    case Point3d:
      v = KaGePoint3d(static_cast<double>(h), 2.0, 3.0);
      break;
    case Date:
      v = KaDbDate();
      break;
    case Colour:
      v = KaCmColor();
      break;
    }
    // Keeping the made value gives a second request the same answer and leaves the test a full
    // list of what was written, to hold against what is read.
    values[name.str()] = v;
    return v;
  }
  // Kind and binding are ignored, and a name stored twice keeps the later value.
  void setValue(const KaString& name, Kind, Binding, const Value& value) override { values[name.str()] = value; }
  // One null reference is enough to run the filer's closing step when there is no database to take
  // ids from.
  void addTrailingReferences(KaDbDwgFiler* pFiler) override { pFiler->addReference(KaDbObjectId(), KaDb::kHardPointerRef); }
  void report(const KaString& text) override { reports.push_back(text.toUtf8()); }

  // The elements are std::wstring, so the comparison with the pointer is by text, not by address.
  bool asked_for(const wchar_t* name) const { return std::count(asked.begin(), asked.end(), name) > 0; }

  std::map<std::wstring, Value> values;
  std::vector<std::wstring> asked;
  std::vector<std::string> reports;
};

// The binding the item table gives a variable of that name; none for the other items.
ExDbHeaderValues::Binding bindingOf(const KaString& name)
{
  // The header variables are searched first, so a name found in both tables would be bound to the
  // header variable.
  for (int i = 0; i < KaDbHeaderVariables::kCount; ++i)
    if (name == KaDbHeaderVariables::variableName(i))
      return {ExDbHeaderValues::Binding::kHeader, i};
  for (int i = 0; i < KaDimensionInfo::kCount; ++i)
    if (name == KaDimensionInfo::variableName(i))
      return {ExDbHeaderValues::Binding::kDimension, i};
  return {};
}

// The database's keeper asked as the header filer asks it: with the item's binding.
Value valueOf(ExDbHeaderValues& values, const KaString& name, ExDbHeaderValues::Kind kind)
{
  return values.value(name, kind, bindingOf(name));
}

// The counterpart of valueOf: it hands a value to the keeper with its binding, as happens when an
// item is read.
void store(ExDbHeaderValues& values, const KaString& name, ExDbHeaderValues::Kind kind, const Value& value)
{
  values.setValue(name, kind, bindingOf(name), value);
}

// What one write leaves behind: the filer's log of calls, and the values with the names that were
// asked for.
struct Written
{
  std::vector<std::string> log;
  MapValues values;
};

// Runs writeItems once for a version and filer type. Pass pFiler to keep the bytes for reading
// back; without it they go with the local filer. The values in pValues are copied, so the caller's
// map stays as it was and can serve several writes.
Written write(int version, KaDb::FilerType type = KaDb::kFileFiler, KaMemoryDwgFiler* pFiler = nullptr,
              MapValues* pValues = nullptr)
{
  KaMemoryDwgFiler own;
  KaMemoryDwgFiler& filer = pFiler ? *pFiler : own;
  // Version and type decide which items are filed, so both must be set before writeItems runs.
  filer.setVersion(static_cast<KaDb::DwgVersion>(version));
  filer.setFilerType(type);
  Written w;
  if (pValues)
    w.values = *pValues;
  ExDbHeaderFiler::writeItems(w.values, &filer);
  w.log = filer.log;
  return w;
}

// Ids made up by the test have no stub behind them: they are compared by address.
bool same(const Value& a, const Value& b)
{
  const KaDbObjectId* pA = std::get_if<KaDbObjectId>(&a);
  const KaDbObjectId* pB = std::get_if<KaDbObjectId>(&b);
  // If just one side holds an id the values differ; the address comparison needs an id on both.
  if (pA || pB)
    return pA && pB && static_cast<KaDbStub*>(*pA) == static_cast<KaDbStub*>(*pB);
  return a == b;
}

// Items that are read and kept (constants and host variables are read and dropped).
bool kept(const std::wstring& name)
{
  // This list must match the items the reader drops: a name missing here would be expected in the
  // map after reading, and one too many would be expected to be absent.
  static const wchar_t* const dropped[] = {L"BLIPMODE", L"ATTREQ", L"ATTDIA",   L"DELOBJ",
                                           L"DRAGMODE", L"OSMODE", L"COORDS",   L"PICKSTYLE"};
  return std::none_of(std::begin(dropped), std::end(dropped), [&](const wchar_t* d) { return name == d; });
}
} // namespace

// The versions lie on both sides of the layout boundaries, so a reader and a writer that switch at
// different versions fall out of step here.
TEST(HeaderFiler, RoundTripsAtEveryVersionBoundary)
{
  for (int version : {16, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33})
  {
    KaMemoryDwgFiler filer;
    const Written written = write(version, KaDb::kFileFiler, &filer);
    filer.rewind();
    MapValues read;
    // Reading starts from an empty map, so whatever it holds afterwards came from the filer.
    ExDbHeaderFiler::readItems(read, &filer);
    // Ending exactly at the last byte shows that the reader took as much as the writer filed; an
    // item skipped or read with another width would leave the position elsewhere.
    EXPECT_EQ(filer.tell(), filer.bytes().size()) << version;
    // The loop runs over what was written. Kept items must come back equal, while dropped ones
    // must be read past without being stored.
    for (const auto& [name, value] : written.values.values)
      if (kept(name))
      {
        ASSERT_TRUE(read.values.count(name)) << version << " " << KaString(name).toUtf8();
        EXPECT_TRUE(same(read.values.at(name), value)) << version << " " << KaString(name).toUtf8();
      }
      else
        EXPECT_FALSE(read.values.count(name)) << KaString(name).toUtf8();
  }
}

// Since made-up values depend on the name alone, two logs can differ only through the items filed
// or the way they are filed. The comparisons put the boundaries at versions 22, 24, 26, 28 and 30.
TEST(HeaderFiler, LayoutChangesOnlyAtItsVersionBoundaries)
{
  const std::pair<int, int> same[] = {{22, 23}, {24, 25}, {26, 27}, {28, 29}, {30, 31}, {30, 33}, {16, 21}};
  for (const auto& [a, b] : same)
    EXPECT_EQ(write(a).log, write(b).log) << a << " " << b;
  const std::pair<int, int> differ[] = {{21, 22}, {23, 24}, {25, 26}, {27, 28}, {29, 30}};
  for (const auto& [a, b] : differ)
    EXPECT_NE(write(a).log, write(b).log) << a << " " << b;

  EXPECT_EQ(write(33).log.front(), "wrInt64"); // REQUIREDVERSIONS
  EXPECT_EQ(write(29).log.front(), "wrDouble"); // the first reserved real
  // A changed log does not tell which item came or went, so the names asked for are checked as
  // well. Items can also end at a boundary: $VXTABLE is asked for at version 23 but no longer at
  // 24.
  const Written r14 = write(21);
  EXPECT_FALSE(r14.values.asked_for(L"PSVPSCALE"));
  EXPECT_FALSE(r14.values.asked_for(L"$UCSORTHOREF"));
  EXPECT_TRUE(r14.values.asked_for(L"$DIMBLKNAME"));
  EXPECT_TRUE(r14.values.asked_for(L"BLIPMODE"));
  EXPECT_FALSE(r14.values.asked_for(L"DIMLDRBLK"));
  const Written r2000 = write(23);
  EXPECT_TRUE(r2000.values.asked_for(L"PSVPSCALE"));
  EXPECT_TRUE(r2000.values.asked_for(L"$VXTABLE"));
  EXPECT_FALSE(r2000.values.asked_for(L"$DIMBLKNAME"));
  EXPECT_FALSE(write(24).values.asked_for(L"$VXTABLE"));
  EXPECT_FALSE(write(25).values.asked_for(L"CMATERIAL"));
  EXPECT_TRUE(write(26).values.asked_for(L"CMATERIAL"));
  EXPECT_FALSE(write(27).values.asked_for(L"DIMTXTDIRECTION"));
  EXPECT_TRUE(write(28).values.asked_for(L"DIMTXTDIRECTION"));
  EXPECT_FALSE(write(29).values.asked_for(L"$DICTIONARY30"));
  EXPECT_TRUE(write(30).values.asked_for(L"$DICTIONARY30"));
}

// CEPSNID is filed only when CEPSNTYPE is 3. The reader has to decide by the type it has just
// read, so the position at the end of the bytes is checked for types with and without the id.
TEST(HeaderFiler, PlotStyleIdOnlyForNamedPlotStyles)
{
  for (KaInt64 type : {0, 1, 2, 3})
  {
    MapValues values;
    values.values[L"CEPSNTYPE"] = type;
    const Written w = write(24, KaDb::kFileFiler, nullptr, &values);
    EXPECT_EQ(w.values.asked_for(L"CEPSNID"), type == 3) << type;
    KaMemoryDwgFiler filer;
    // Written a second time, now into a filer the test keeps, because the first call's bytes are
    // gone with its local filer.
    write(24, KaDb::kFileFiler, &filer, &values);
    filer.rewind();
    MapValues read;
    ExDbHeaderFiler::readItems(read, &filer);
    EXPECT_EQ(filer.tell(), filer.bytes().size());
  }
}

// The filer type changes the set of items as the version does: the copy filer skips HANDSEED and
// $VXTABLE at version 21, though a file filer asks for HANDSEED there.
TEST(HeaderFiler, FilerKindsDecideHandleSeedVxTableAndTrailingIds)
{
  const Written copy = write(21, KaDb::kCopyFiler);
  EXPECT_FALSE(copy.values.asked_for(L"HANDSEED"));
  EXPECT_FALSE(copy.values.asked_for(L"$VXTABLE"));
  EXPECT_TRUE(write(21).values.asked_for(L"HANDSEED"));

  // Undo records carry the fourteen cached dictionaries after the items; older versions do not read them.
  KaMemoryDwgFiler undo;
  const Written u = write(33, KaDb::kUndoFiler, &undo);
  EXPECT_TRUE(u.values.asked_for(L"$CACHEDDICTIONARY13"));
  // The fourteen last log entries must all be hard pointers, which places the dictionaries at the
  // very end of the record.
  EXPECT_EQ(std::count(u.log.end() - 14, u.log.end(), "wrHardPointerId"), 14);
  undo.rewind();
  MapValues read;
  ExDbHeaderFiler::readItems(read, &undo);
  EXPECT_EQ(undo.tell(), undo.bytes().size());
  EXPECT_TRUE(read.values.count(L"$CACHEDDICTIONARY0"));

  // Id collection: the references once each (the VX table at every version), then the tail.
  const Written ids = write(33, KaDb::kIdFiler);
  // Counted rather than looked up, so that collecting the same reference twice would also fail.
  EXPECT_EQ(std::count(ids.values.asked.begin(), ids.values.asked.end(), L"$VXTABLE"), 1);
  EXPECT_FALSE(ids.values.asked_for(L"LTSCALE"));
  EXPECT_TRUE(ids.values.asked_for(L"SHADOWPLANELOCATION"));
  EXPECT_FALSE(ids.values.asked_for(L"$VXRECORD"));
  EXPECT_TRUE(write(23, KaDb::kIdFiler).values.asked_for(L"$VXRECORD"));
}

// Here the keeper works on a real database, so the checks concern the conversion between an item
// and the variable or variables behind it.
TEST(HeaderFiler, DatabaseValuesOfANewDrawing)
{
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  {
    KaDbDatabasePtr pDb(KaDbDatabase::desc()->create());
    KaMemoryDwgFiler filer;
    filer.setVersion(KaDb::kDHL_2018);
    filer.setFilerType(KaDb::kFileFiler);
    ExDbHeaderDatabaseValues values(pDb.get(), &filer);
    EXPECT_TRUE(std::get<KaString>(valueOf(values, L"$RESERVEDTEXT1", ExDbHeaderValues::String)) == KaString(L"m"));
    EXPECT_EQ(std::get<double>(valueOf(values, L"$RESERVEDREAL1", ExDbHeaderValues::Double)), 412148564080.0);

    KaDbHeaderVariables& header = *KaDbDatabaseImpl::getImpl(pDb.get());
    header.setLWDISPLAY(true);
    header.setXEDIT(true);
    header.setCELWEIGHT(static_cast<KaDb::LineWeight>(25));
    const KaInt64 flags = std::get<KaInt64>(valueOf(values, L"$PACKEDFLAGS", ExDbHeaderValues::Int32));
    // LWDISPLAY and XEDIT are filed inverted in bits 9 and 10: both are true, so both bits must be
    // clear.
    EXPECT_EQ(flags & (3 << 9), 0);
    // The low five bits hold an index into the line weights, not the weight itself: weight 25 has
    // index 7.
    EXPECT_EQ(flags & 0x1F, 7);
    // Bit 9 set turns LWDISPLAY off, bit 10 clear leaves XEDIT on, bit 11 set turns EXTNAMES on
    // (this one is not inverted), and index 29 in the low bits means the weight by layer.
    store(values, L"$PACKEDFLAGS", ExDbHeaderValues::Int32, KaInt64((1 << 9) | (1 << 11) | 29));
    EXPECT_FALSE(header.getLWDISPLAY());
    EXPECT_TRUE(header.getXEDIT());
    EXPECT_TRUE(header.getEXTNAMES());
    EXPECT_EQ(header.getCELWEIGHT(), KaDb::kLnWtByLayer);
    // Five bits give 32 indices. Apart from 24 to 28, which are left out, each must survive the
    // way to a weight and back, so no two of those checked may share a weight.
    for (int index = 0; index < 32; ++index)
    {
      if (index >= 24 && index < 29)
        continue;
      EXPECT_EQ(ExDbHeaderDatabaseValues::lineWeightIndex(ExDbHeaderDatabaseValues::lineWeightByIndex(index)), index);
    }

    // Read raw: a value outside the typed setter's range is kept as read.
    store(values, L"LUNITS", ExDbHeaderValues::Int16, KaInt64(77));
    EXPECT_EQ(header.getLUNITS(), 77);
    // Dimension variables are kept raw in the database's record, DIMFIT and DIMUNIT through its conversions.
    EXPECT_EQ(std::get<double>(valueOf(values, L"DIMSCALE", ExDbHeaderValues::Double)), 1.0);
    store(values, L"DIMDEC", ExDbHeaderValues::Int16, KaInt64(99));
    EXPECT_EQ(pDb->dimdec(), 99);
    // One DIMFIT item feeds two variables: 5 is taken apart into DIMATFIT 3 and DIMTMOVE 2.
    store(values, L"DIMFIT", ExDbHeaderValues::UInt8, KaInt64(5));
    EXPECT_EQ(pDb->dimatfit(), 3);
    EXPECT_EQ(pDb->dimtmove(), 2);
    EXPECT_EQ(std::get<KaInt64>(valueOf(values, L"DIMUNIT", ExDbHeaderValues::Int16)), 2);
    // A null DIMBLK is filed as the empty name; an id of something that is no block is refused.
    EXPECT_TRUE(std::get<KaString>(valueOf(values, L"$DIMBLKNAME", ExDbHeaderValues::String)).isEmpty());
    // An xrecord is a valid object of the wrong class, so the call must fail on the class and not
    // on a null id.
    KaDbDatabaseImpl::getImpl(pDb.get())->dimensionInfo().setDimblk1(pDb->addKaDbObject(KaDbXrecord::createObject().get()));
    EXPECT_EQ(kaResultOf([&] { valueOf(values, L"$DIMBLK1NAME", ExDbHeaderValues::String); }), eNotThatKindOfClass);
    // The current paper-space block is asked of the block table, which a drawing without contents lacks.
    EXPECT_EQ(kaResultOf([&] { ExDbHeaderFiler::instance()->KaDbDatabase_dwgOutFields(pDb.get(), &filer); }),
              eNullObjectId);
  }
  convertor.uninit();
}

namespace
{
// Adds a fresh xrecord and returns its id. The id is distinct and has a real object behind it, but
// of a class that is neither a table nor a block, which some tests rely on to provoke
// eNotThatKindOfClass.
KaDbObjectId newObjectIn(KaDbDatabase* pDb)
{
  return pDb->addKaDbObject(KaDbXrecord::createObject().get());
}

// The pointer does not own anything: it is good only while the database is alive.
KaDbDatabaseImpl* implOf(const KaDbDatabasePtr& pDb)
{
  return KaDbDatabaseImpl::getImpl(pDb.get());
}

// A drawing whose standard ids are cached as a loaded drawing has them, with dimension variables
// away from their defaults, saved incrementally (the paper-space block is the one of the last save).
KaDbDatabasePtr sourceDrawing(CConvertor& host)
{
  KaDbDatabasePtr pDb = host.createDatabase(false);
  KaDbDatabaseImpl* pImpl = implOf(pDb);
  // The loop variable is a reference, so the ids go into the database's own array. Since every
  // slot gets a different object, a table read into the wrong place is noticed.
  for (KaDbHardOwnershipId& id : pImpl->m_tableIds)
    id = newObjectIn(pDb.get());
  for (int slot : {KaDbDatabaseImpl::kModelSpace, KaDbDatabaseImpl::kLinetypeByLayer, KaDbDatabaseImpl::kLinetypeByBlock,
                   KaDbDatabaseImpl::kLinetypeContinuous, KaDbDatabaseImpl::kVXHead, KaDbDatabaseImpl::kUcsOrthoRef,
                   KaDbDatabaseImpl::kPUcsOrthoRef})
    pImpl->m_cachedIds[slot] = newObjectIn(pDb.get());
  // With this flag the writer takes the paper-space block from the id set below. Without it the
  // block table would be asked, and its slot holds an xrecord here.
  pImpl->m_bIncrementalSave = true;
  pImpl->m_lastSavedPaperSpaceId = newObjectIn(pDb.get());
  KaDimensionInfo& dims = pImpl->dimensionInfo();
  dims.setDimasz(0.3);
  // Up to version 21 these four variables travel as two items: DIMATFIT 3 with DIMTMOVE 1 as
  // DIMFIT 4, and DIMLUNIT 4 with DIMFRAC 2 as DIMUNIT 6. Both combinations can be split again
  // without loss.
  dims.setDimatfit(3);
  dims.setDimtmove(1);
  dims.setDimlunit(4);
  dims.setDimfrac(2);
  dims.setDimpost(L"<> mm");
  dims.setDimzin(12);
  dims.setDimtxsty(newObjectIn(pDb.get()));
  dims.setDimltype(newObjectIn(pDb.get()));
  dims.setDimmzs(L"cm");
  dims.setDimjogang(1.0);
  return pDb;
}
} // namespace

// For each version the source is written, read into a new database, and written again from there.
// The single checks name the variable that went wrong; the comparison of bytes at the end covers
// the remaining items.
TEST(HeaderFiler, DatabaseHeaderRoundTripsAtEveryVersionBoundary)
{
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  {
    const KaDbDatabasePtr pSource = sourceDrawing(convertor);
    const KaDimensionInfo& in = implOf(pSource)->dimensionInfo();
    for (int version : {16, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33})
    {
      KaMemoryDwgFiler first;
      first.setVersion(static_cast<KaDb::DwgVersion>(version));
      first.setFilerType(KaDb::kFileFiler);
      ExDbHeaderFiler::instance()->KaDbDatabase_dwgOutFields(pSource.get(), &first);
      first.rewind();

      // A new target for each version keeps values read at one version from hiding their absence
      // at another.
      KaDbDatabasePtr pTarget = convertor.createDatabase(false);
      KaDbHeaderLoadInfo loadInfo;
      ExDbHeaderFiler::instance()->KaDbDatabaseImpl_dwgInFields(implOf(pTarget), &first, &loadInfo);
      EXPECT_EQ(first.tell(), first.bytes().size()) << version;
      const KaDimensionInfo& out = implOf(pTarget)->dimensionInfo();
      EXPECT_EQ(out.dimasz(), 0.3) << version;
      EXPECT_EQ(out.dimatfit(), 3) << version;
      EXPECT_EQ(out.dimtmove(), 1) << version; // DIMFIT 4 up to version 21
      EXPECT_EQ(out.dimlunit(), 4) << version;
      EXPECT_EQ(out.dimfrac(), 2) << version;  // DIMUNIT 6 up to version 21
      EXPECT_EQ(out.dimpost(), KaString(L"<> mm")) << version;
      EXPECT_EQ(out.dimzin(), 12) << version;
      // The id read back is the source's own, so it names an object in pSource, which has to
      // outlive the target.
      EXPECT_EQ(out.dimtxsty(), in.dimtxsty()) << version;
      // Compares two truths: from version 26 on the ids must be equal, and before that they must
      // differ, because DIMLTYPE is not filed and the target keeps its own.
      EXPECT_EQ(out.dimltype() == in.dimltype(), version >= 26) << version;
      // Below version 26 the item is not filed, so the new drawing's default must still be there
      // instead of the source's 1.0.
      EXPECT_EQ(out.dimjogang(), version >= 26 ? 1.0 : 0.7853981633974483) << version;
      EXPECT_EQ(out.dimmzs(), version >= 28 ? KaString(L"cm") : KaString()) << version;
      EXPECT_TRUE(loadInfo.m_dimblk.isEmpty());
      // Tables land in their own places; a file's paper space is remembered as the last saved one.
      EXPECT_EQ(pTarget->getLayerTableId(), pSource->getLayerTableId()) << version;
      EXPECT_EQ(pTarget->getDimStyleTableId(), pSource->getDimStyleTableId()) << version;
      EXPECT_EQ(pTarget->getRegAppTableId(), pSource->getRegAppTableId()) << version;
      EXPECT_EQ(implOf(pTarget)->m_lastSavedPaperSpaceId, implOf(pSource)->m_lastSavedPaperSpaceId) << version;

      // Written again, the header is the same byte for byte.
      implOf(pTarget)->m_bIncrementalSave = true;
      KaMemoryDwgFiler second;
      second.setVersion(static_cast<KaDb::DwgVersion>(version));
      second.setFilerType(KaDb::kFileFiler);
      ExDbHeaderFiler::instance()->KaDbDatabase_dwgOutFields(pTarget.get(), &second);
      EXPECT_EQ(second.bytes(), first.bytes()) << version;
      EXPECT_EQ(second.log, first.log) << version;
    }

    // Without an incremental save the current paper-space block is asked of the block table, here an object of
    // another class.
    implOf(pSource)->m_bIncrementalSave = false;
    KaMemoryDwgFiler filer;
    filer.setVersion(KaDb::kDHL_2018);
    filer.setFilerType(KaDb::kFileFiler);
    EXPECT_EQ(kaResultOf([&] { ExDbHeaderFiler::instance()->KaDbDatabase_dwgOutFields(pSource.get(), &filer); }),
              eNotThatKindOfClass);
  }
  convertor.uninit();
}

// Guards the mapping from item names to dictionary slots. A new id is stored under each name, so
// an item that lands in another's slot leaves the expected slot without that id.
TEST(HeaderFiler, DictionaryItemsNameTheirOwnSlots)
{
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  {
    KaDbDatabasePtr pDb(KaDbDatabase::desc()->create());
    KaDbDatabaseImpl* pImpl = implOf(pDb);
    KaMemoryDwgFiler filer;
    filer.setVersion(KaDb::kDHL_2018);
    filer.setFilerType(KaDb::kUndoFiler);
    ExDbHeaderDatabaseValues values(pImpl, &filer, nullptr);
    // The undo record's cached dictionaries, in the order it carries them.
    const int order[] = {KaDbDatabaseImpl::kLayoutDict,         KaDbDatabaseImpl::kPlotSettingsDict,
                         KaDbDatabaseImpl::kColorDict,          KaDbDatabaseImpl::kMaterialDict,
                         KaDbDatabaseImpl::kVisualStyleDict,    KaDbDatabaseImpl::kTableStyleDict,
                         KaDbDatabaseImpl::kMLeaderStyleDict,   KaDbDatabaseImpl::kPlotStyleNameDict,
                         KaDbDatabaseImpl::kScaleListDict,      KaDbDatabaseImpl::kDetailViewStyleDict,
                         KaDbDatabaseImpl::kSectionViewStyleDict, KaDbDatabaseImpl::kPointCloudDict,
                         KaDbDatabaseImpl::kMLStyleDict,        KaDbDatabaseImpl::kGroupDict};
    // The bound must equal the length of the order array, whose position i belongs to the item
    // numbered i.
    for (int i = 0; i < 14; ++i)
    {
      const KaDbObjectId id = newObjectIn(pDb.get());
      store(values, KaString().format(L"$CACHEDDICTIONARY%d", i), ExDbHeaderValues::HardPointer, id);
      EXPECT_EQ(KaDbObjectId(pImpl->m_dictionaryIds[order[i]]), id) << i;
    }
    // These names reach slots that the numbered items reach too: $ACAD_PLOTSTYLENAME and
    // $CACHEDDICTIONARY7 both end in kPlotStyleNameDict. The new id stored below tells the second
    // store from the first.
    const std::pair<const wchar_t*, int> named[] = {{L"$ACAD_PLOTSTYLENAME", KaDbDatabaseImpl::kPlotStyleNameDict},
                                                    {L"$ACAD_MATERIAL", KaDbDatabaseImpl::kMaterialDict},
                                                    {L"$ACAD_COLOR", KaDbDatabaseImpl::kColorDict},
                                                    {L"$ACAD_VISUALSTYLE", KaDbDatabaseImpl::kVisualStyleDict}};
    for (const auto& [name, slot] : named)
    {
      const KaDbObjectId id = newObjectIn(pDb.get());
      store(values, name, ExDbHeaderValues::HardPointer, id);
      EXPECT_EQ(KaDbObjectId(pImpl->m_dictionaryIds[slot]), id) << KaString(name).toUtf8();
    }
    // The dictionary only versions 30 and newer carry has a slot of its own.
    const KaDbObjectId pointClouds = pImpl->m_dictionaryIds[KaDbDatabaseImpl::kPointCloudDict];
    const KaDbObjectId further = newObjectIn(pDb.get());
    store(values, L"$DICTIONARY30", ExDbHeaderValues::HardPointer, further);
    EXPECT_EQ(KaDbObjectId(pImpl->m_dictionaryIds[KaDbDatabaseImpl::kPointCloudDict]), pointClouds);
    EXPECT_EQ(std::get<KaDbObjectId>(valueOf(values, L"$DICTIONARY30", ExDbHeaderValues::HardPointer)), further);
    const KaDbObjectId layers = newObjectIn(pDb.get());
    store(values, L"$LAYERTABLE", ExDbHeaderValues::HardOwner, layers);
    EXPECT_EQ(pDb->getLayerTableId(), layers);
    EXPECT_EQ(KaDbObjectId(std::get<KaDbObjectId>(valueOf(values, L"$LAYERTABLE", ExDbHeaderValues::HardOwner))), layers);
  }
  convertor.uninit();
}

namespace
{
// Keeps the references a purge or wblock-clone filer is given.
class ReferenceFiler : public KaMemoryDwgFiler
{
public:
  // Other kinds of reference are ignored, and the order of arrival is kept because the tests
  // compare whole lists.
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override
  {
    if (type == KaDb::kHardPointerRef)
      references.push_back(id);
  }
  std::vector<KaDbObjectId> references;
};
} // namespace

TEST(HeaderFiler, PurgeAndWblockKeepWhatTheDrawingNeedsUpToTheMissingTables)
{
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  {
    const KaDbDatabasePtr pDb = sourceDrawing(convertor);
    KaDbDatabaseImpl* pImpl = implOf(pDb);
    // Filled in the order in which the purge has to report: materials, the application name,
    // multiline styles, viewports. The later comparison is by position, so a change of order in
    // the filer fails as well.
    std::vector<KaDbObjectId> expected;
    for (int slot : {KaDbDatabaseImpl::kMaterialGlobal, KaDbDatabaseImpl::kMaterialByBlock,
                     KaDbDatabaseImpl::kMaterialByLayer, KaDbDatabaseImpl::kRegAppAcad})
      expected.push_back(pImpl->m_cachedIds[slot] = newObjectIn(pDb.get()));
    // The multiline styles: the current one, and "Standard" besides.
    KaDbDictionaryPtr pRoot = KaDbDictionary::createObject();
    pImpl->m_namedObjectsDictId = pDb->addKaDbObject(pRoot);
    KaDbDictionaryPtr pStyles = KaDbDictionary::createObject();
    pRoot->setAt(L"ACAD_MLINESTYLE", pStyles);
    const KaDbObjectId standard = pStyles->setAt(L"Standard", KaDbXrecord::createObject().get());
    const KaDbObjectId current = pStyles->setAt(L"Mine", KaDbXrecord::createObject().get());
    // The current style is deliberately not "Standard", so that two separate references are due,
    // the current one first.
    pImpl->setCMLSTYLE(current);
    expected.push_back(current);
    expected.push_back(standard);
    // The viewports of the current configuration, whatever the case of their name, and no other.
    KaDbViewportTablePtr pViewports = KaDbViewportTable::createObject();
    // Replaces the xrecord that sourceDrawing put in this slot, because the records of a real
    // table are walked here.
    pImpl->m_tableIds[KaDbDatabaseFiling::kViewportTable] = pDb->addKaDbObject(pViewports.get());
    for (const wchar_t* name : {L"*Active", L"Saved", L"*ACTIVE"})
    {
      KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::createObject();
      pRecord->setName(KaString(name));
      const KaDbObjectId id = pViewports->add(pRecord.get());
      // The star picks out "*Active" and "*ACTIVE"; the id of "Saved" must not turn up among the
      // references.
      if (name[0] == L'*')
        expected.push_back(id);
    }
    // Gives up the test's hold on the table before the filer goes through it.
    pViewports.release();

    ReferenceFiler purge;
    purge.setVersion(KaDb::kDHL_2018);
    purge.setFilerType(KaDb::kPurgeFiler);
    EXPECT_EQ(kaResultOf([&] { ExDbHeaderFiler::instance()->KaDbDatabase_dwgOutFields(pDb.get(), &purge); }), eOk);
    EXPECT_EQ(purge.references, expected);

    ReferenceFiler wblock;
    wblock.setVersion(KaDb::kDHL_2018);
    wblock.setFilerType(KaDb::kWblockCloneFiler);
    pImpl->m_cachedIds[KaDbDatabaseImpl::kLayerZero] = newObjectIn(pDb.get());
    // The run is expected to break off, and the references gathered until then show how far it
    // came: the application name and layer zero are added before the text style is looked for.
    EXPECT_EQ(kaResultOf([&] { ExDbHeaderFiler::instance()->KaDbDatabase_dwgOutFields(pDb.get(), &wblock); }),
              eNotThatKindOfClass); // text style "Standard": no table in the table's place
    EXPECT_EQ(wblock.references, (std::vector<KaDbObjectId>{pImpl->m_cachedIds[KaDbDatabaseImpl::kRegAppAcad],
                                                            pImpl->m_cachedIds[KaDbDatabaseImpl::kLayerZero]}));
  }
  convertor.uninit();
}

// Every new drawing has a current annotation scale: a purge keeps it, and the rest of the drawing's needs.
TEST(HeaderFiler, APurgeKeepsTheCurrentAnnotationScale)
{
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  {
    const KaDbDatabasePtr pDb = convertor.createDatabase(true);
    const auto* pScale = dynamic_cast<const KaDbAnnotationScale*>(pDb->getCANNOSCALE().get());
    ASSERT_NE(pScale, nullptr);
    const KaDbObjectId scale = pScale->record().m_scaleId;
    // A null id would make the purge check below meaningless, so the test stops here in that case.
    ASSERT_FALSE(scale.isNull());
    KaDbObjectIdArray ids;
    ids.append(scale);
    // The array goes in with candidates and comes out with those that may be purged. Being empty
    // afterwards means the scale was found to be in use.
    EXPECT_EQ(kaResultOf([&] { pDb->purge(ids); }), eOk);
    EXPECT_EQ(ids.length(), 0u) << "the current scale is purgeable";
  }
  convertor.uninit();
}

// Values are held as 64-bit integers but filed in narrower items. A value whose bits fit is filed
// silently, even if its sign reads differently afterwards; any other is moved to the nearest limit
// and reported.
TEST(HeaderFiler, IntegersBeyondTheirItemAreFiledAsTheNearestAndReported)
{
  struct Case
  {
    const wchar_t* name;
    KaInt64 value;
    const char* filed;  // the filer's log of the item's value
    const char* report; // empty: filed as it is
  };
  // Version 24: HALOGAP is an unsigned byte, XCLIPFRAME a signed one, SORTENTS a byte too.
  const Case cases[] = {
      {L"HALOGAP", 300, "255", "$HALOGAP: value 300 does not fit its 8-bit item, filed as 255"},
      {L"HALOGAP", -1, "255", ""}, // the same bits read unsigned
      {L"XCLIPFRAME", -200, "-128", "$XCLIPFRAME: value -200 does not fit its 8-bit item, filed as -128"},
      {L"SORTENTS", 127, "127", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(KaString(c.name).toUtf8());
    MapValues values;
    values.values[c.name] = c.value;
    KaMemoryDwgFiler filer;
    filer.setVersion(KaDb::kDHL_2004);
    filer.setFilerType(KaDb::kFileFiler);
    ExDbHeaderFiler::writeItems(values, &filer);
    // An empty text in the case means no report at all. The comparison takes the whole list, so a
    // report about another item would fail too.
    EXPECT_EQ(values.reports, *c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    // Read back, the item gives the value filed.
    filer.rewind();
    MapValues read;
    ExDbHeaderFiler::readItems(read, &filer);
    const KaInt64 back = std::get<KaInt64>(read.values.at(c.name));
    EXPECT_EQ(std::to_string(back), c.filed);
  }
}

namespace
{
// The database's values, with what they report kept.
class ReportingValues : public ExDbHeaderDatabaseValues
{
public:
  using ExDbHeaderDatabaseValues::ExDbHeaderDatabaseValues;
  void report(const KaString& text) override { reports.push_back(text.toUtf8()); }
  std::vector<std::string> reports;
};
} // namespace

// Reading treats a misfit differently from writing: the variable keeps its value and the report
// names it, instead of the nearest limit being stored.
TEST(HeaderFiler, ReadValuesTheirVariableCannotHoldLeaveItAsItIs)
{
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  {
    KaDbDatabasePtr pDb(KaDbDatabase::desc()->create());
    KaDbDatabaseImpl* pImpl = implOf(pDb);
    KaMemoryDwgFiler filer;
    filer.setVersion(KaDb::kDHL_2018);
    filer.setFilerType(KaDb::kFileFiler);
    ReportingValues values(pImpl, &filer, nullptr);
    struct Case
    {
      const wchar_t* name;
      KaInt64 value;
      const char* report; // empty: stored
    };
    // The cases share one database and depend on their order: -1 is stored in TSTACKSIZE as 65535,
    // and that is the value the next case reports as kept when it refuses 65536. The shifts start
    // from a KaInt64 because a plain int is too narrow for 32 or 40 places.
    const Case cases[] = {
        {L"LUNITS", 70000, "$LUNITS: value 70000 out of range, kept 2"},
        {L"TSTACKSIZE", -1, ""}, // an unsigned 16-bit variable: the same bits
        {L"TSTACKSIZE", 65536, "$TSTACKSIZE: value 65536 out of range, kept 65535"},
        {L"DIMDEC", -40000, "$DIMDEC: value -40000 out of range, kept 4"},
        {L"DIMFIT", KaInt64(1) << 40, "$DIMFIT: value 1099511627776 out of range, kept 3"},
        {L"$RESERVEDSHORT", 70000, "$RESERVEDSHORT: value 70000 out of range, kept 0"},
        {L"$RESERVEDINT1", KaInt64(1) << 32, "$RESERVEDINT1: value 4294967296 out of range, kept 0"},
    };
    for (const Case& c : cases)
    {
      SCOPED_TRACE(KaString(c.name).toUtf8());
      // The keeper is shared by the cases, so earlier reports must go before the list is compared.
      values.reports.clear();
      store(values, c.name, ExDbHeaderValues::Int16, c.value);
      EXPECT_EQ(values.reports, *c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    }
    // The reports say what was kept; these lines confirm it in the variables themselves.
    EXPECT_EQ(pImpl->getLUNITS(), 2);
    EXPECT_EQ(pImpl->getTSTACKSIZE(), 65535);
  }
  convertor.uninit();
}
