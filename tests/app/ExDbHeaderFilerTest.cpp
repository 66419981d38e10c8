#include "CConvertor.h"
#include "ExDbHeaderDatabaseValues.h"
#include "ExDbHeaderFiler.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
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
  Value value(const KaString& name, Kind kind) override
  {
    asked.push_back(name.str());
    if (auto it = values.find(name.str()); it != values.end())
      return it->second;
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
    values[name.str()] = v;
    return v;
  }
  void setValue(const KaString& name, Kind, const Value& value) override { values[name.str()] = value; }
  void addTrailingReferences(KaDbDwgFiler* pFiler) override { pFiler->addReference(KaDbObjectId(), KaDb::kHardPointerRef); }

  bool asked_for(const wchar_t* name) const { return std::count(asked.begin(), asked.end(), name) > 0; }

  std::map<std::wstring, Value> values;
  std::vector<std::wstring> asked;
};

struct Written
{
  std::vector<std::string> log;
  MapValues values;
};

Written write(int version, KaDb::FilerType type = KaDb::kFileFiler, KaMemoryDwgFiler* pFiler = nullptr,
              MapValues* pValues = nullptr)
{
  KaMemoryDwgFiler own;
  KaMemoryDwgFiler& filer = pFiler ? *pFiler : own;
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
  if (pA || pB)
    return pA && pB && static_cast<KaDbStub*>(*pA) == static_cast<KaDbStub*>(*pB);
  return a == b;
}

// Items that are read and kept (constants and host variables are read and dropped).
bool kept(const std::wstring& name)
{
  static const wchar_t* const dropped[] = {L"BLIPMODE", L"ATTREQ", L"ATTDIA",   L"DELOBJ",
                                           L"DRAGMODE", L"OSMODE", L"COORDS",   L"PICKSTYLE"};
  return std::none_of(std::begin(dropped), std::end(dropped), [&](const wchar_t* d) { return name == d; });
}
} // namespace

TEST(HeaderFiler, RoundTripsAtEveryVersionBoundary)
{
  for (int version : {16, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33})
  {
    KaMemoryDwgFiler filer;
    const Written written = write(version, KaDb::kFileFiler, &filer);
    filer.rewind();
    MapValues read;
    ExDbHeaderFiler::readItems(read, &filer);
    EXPECT_EQ(filer.tell(), filer.bytes().size()) << version;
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

TEST(HeaderFiler, PlotStyleIdOnlyForNamedPlotStyles)
{
  for (KaInt64 type : {0, 1, 2, 3})
  {
    MapValues values;
    values.values[L"CEPSNTYPE"] = type;
    const Written w = write(24, KaDb::kFileFiler, nullptr, &values);
    EXPECT_EQ(w.values.asked_for(L"CEPSNID"), type == 3) << type;
    KaMemoryDwgFiler filer;
    write(24, KaDb::kFileFiler, &filer, &values);
    filer.rewind();
    MapValues read;
    ExDbHeaderFiler::readItems(read, &filer);
    EXPECT_EQ(filer.tell(), filer.bytes().size());
  }
}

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
  EXPECT_EQ(std::count(u.log.end() - 14, u.log.end(), "wrHardPointerId"), 14);
  undo.rewind();
  MapValues read;
  ExDbHeaderFiler::readItems(read, &undo);
  EXPECT_EQ(undo.tell(), undo.bytes().size());
  EXPECT_TRUE(read.values.count(L"$CACHEDDICTIONARY0"));

  // Id collection: the references once each (the VX table at every version), then the tail.
  const Written ids = write(33, KaDb::kIdFiler);
  EXPECT_EQ(std::count(ids.values.asked.begin(), ids.values.asked.end(), L"$VXTABLE"), 1);
  EXPECT_FALSE(ids.values.asked_for(L"LTSCALE"));
  EXPECT_TRUE(ids.values.asked_for(L"SHADOWPLANELOCATION"));
  EXPECT_FALSE(ids.values.asked_for(L"$VXRECORD"));
  EXPECT_TRUE(write(23, KaDb::kIdFiler).values.asked_for(L"$VXRECORD"));
}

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
    EXPECT_TRUE(std::get<KaString>(values.value(L"$RESERVEDTEXT1", ExDbHeaderValues::String)) == KaString(L"m"));
    EXPECT_EQ(std::get<double>(values.value(L"$RESERVEDREAL1", ExDbHeaderValues::Double)), 412148564080.0);

    KaDbHeaderVariables& header = *KaDbDatabaseImpl::getImpl(pDb.get());
    header.setLWDISPLAY(true);
    header.setXEDIT(true);
    header.setCELWEIGHT(static_cast<KaDb::LineWeight>(25));
    const KaInt64 flags = std::get<KaInt64>(values.value(L"$PACKEDFLAGS", ExDbHeaderValues::Int32));
    EXPECT_EQ(flags & (3 << 9), 0);
    EXPECT_EQ(flags & 0x1F, 7);
    values.setValue(L"$PACKEDFLAGS", ExDbHeaderValues::Int32, KaInt64((1 << 9) | (1 << 11) | 29));
    EXPECT_FALSE(header.getLWDISPLAY());
    EXPECT_TRUE(header.getXEDIT());
    EXPECT_TRUE(header.getEXTNAMES());
    EXPECT_EQ(header.getCELWEIGHT(), KaDb::kLnWtByLayer);
    for (int index = 0; index < 32; ++index)
    {
      if (index >= 24 && index < 29)
        continue;
      EXPECT_EQ(ExDbHeaderDatabaseValues::lineWeightIndex(ExDbHeaderDatabaseValues::lineWeightByIndex(index)), index);
    }

    // Read raw: a value outside the typed setter's range is kept as read.
    values.setValue(L"LUNITS", ExDbHeaderValues::Int16, KaInt64(77));
    EXPECT_EQ(header.getLUNITS(), 77);
    // The dimension variables have no keeper in the core yet: the header cannot be filed whole.
    EXPECT_EQ(kaResultOf([&] { values.value(L"DIMSCALE", ExDbHeaderValues::Double); }), eNotImplementedYet);
    EXPECT_EQ(kaResultOf([&] { ExDbHeaderFiler::instance()->KaDbDatabase_dwgOutFields(pDb.get(), &filer); }),
              eNotImplementedYet);
  }
  convertor.uninit();
}
