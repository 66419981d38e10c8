// Association and solid-history objects: their DXF groups, as a 2018 or 2000 drawing gives them, file to the
// DWG data its DWG twin of that version holds bit for bit, and read back from either form to the same groups;
// other versions of a class and groups out of place are refused, clearly.
#include "KaEntityClassFixture.h"

#include "KaDbAssocAction.h"
#include "KaDbAssocActionImpl.h"
#include "KaDbAssocAlignedDimActionBodyImpl.h"
#include "KaDbAssocNetworkImpl.h"
#include "KaDbAssocAlignedDimActionBody.h"
#include "KaDbAssocDependency.h"
#include "KaDbAssocGeomDependency.h"
#include "KaDbAssocNetwork.h"
#include "KaDbAssocOsnapPointRefActionParam.h"
#include "KaDbAssocPersSubentManager.h"
#include "KaDbAssocVertexActionParam.h"
#include "KaDbEvalGraph.h"
#include "KaDbPersSubentManager.h"
#include "KaDbShBox.h"
#include "KaDbShHistory.h"
#include "KaDbShSweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
using Groups = KaMemoryDxfFiler;

// The result of a filing call, or the code of the error it throws.
KaResult resultOf(const std::function<KaResult()>& call)
{
  try
  {
    return call();
  }
  catch (const KaError& e)
  {
    return e.code();
  }
}

// A DWG file's object stream that keeps the references (and from 2007 the texts) apart, as the file's own
// streams do: what is left is the data stream, to compare with the twin's. Read back, it gives null
// references and the texts kept.
class KaSplitStream : public KaFileDwgStream
{
public:
  KaSplitStream() { version = KaDb::kDHL_2018; }
  void wrSoftPointerId(const KaDbObjectId&) override { refs += 'S'; }
  void wrHardPointerId(const KaDbObjectId&) override { refs += 'P'; }
  void wrSoftOwnershipId(const KaDbObjectId&) override { refs += 'O'; }
  void wrHardOwnershipId(const KaDbObjectId&) override { refs += 'H'; }
  void wrString(const KaString& value) override
  {
    if (version >= KaDb::kDHL_2007)
      texts.push_back(value);
    else
      KaFileDwgStream::wrString(value);
  }
  KaDbObjectId rdSoftPointerId() override { return KaDbObjectId(); }
  KaDbObjectId rdHardPointerId() override { return KaDbObjectId(); }
  KaDbObjectId rdSoftOwnershipId() override { return KaDbObjectId(); }
  KaDbObjectId rdHardOwnershipId() override { return KaDbObjectId(); }
  KaString rdString() override
  {
    if (version < KaDb::kDHL_2007)
      return KaFileDwgStream::rdString();
    if (texts.empty())
      return KaString();
    const KaString value = texts.front();
    texts.erase(texts.begin());
    return value;
  }
  std::string refs;
  std::vector<KaString> texts;
};

std::string bitsOf(const KaBinaryData& bytes, KaUInt64 n)
{
  std::string bits;
  for (KaUInt64 i = 0; i < n; ++i)
    bits += ((bytes[static_cast<unsigned>(i / 8)] >> (7 - i % 8)) & 1) ? '1' : '0';
  return bits;
}

std::string bitsOfHex(const std::string& hex, KaUInt64 n)
{
  KaBinaryData bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.append(static_cast<KaUInt8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bitsOf(bytes, n);
}

std::string describe(const Groups& g)
{
  std::string s;
  for (const auto& x : g.groups)
    s += std::to_string(x.code) + "=" + std::to_string(x.integer) + "/" + std::to_string(x.real) + "/" +
         x.text.toUtf8() + "/" + std::to_string(x.point.x) + "," + std::to_string(x.point.y) + " ";
  return s;
}

void ints(Groups& g, std::initializer_list<KaInt32> values)
{
  for (KaInt32 v : values)
    g.wrInt32(90, v);
}

struct TwinRow
{
  const char* name;
  std::function<KaDbObjectPtr()> make;
  std::function<void(Groups&)> groups;
  const char* hex;   // the twin's data of the object (its handle, common part and references apart)
  KaUInt64 dataBits; // of them the data stream's (the text stream and its flag after)
  const char* refs;  // S soft pointer, H hard owner
  KaDb::DwgVersion version = KaDb::kDHL_2018; // of the twin
  bool fileReadKept = false; // its file form is read back as the file gave it (a proxy), not into the class
};

void ints(Groups& g, std::initializer_list<KaInt32> values);
void shSweepTwin(Groups& g);

// The groups of a dependency up to its class's own: version 2, status, the flags, order, the object
// depended on, the cached flag, the chain, the body, the index.
void dependencyHead(Groups& g, KaInt32 status, std::initializer_list<bool> flags, KaInt32 order, KaInt32 index)
{
  g.wrString(100, L"AcDbAssocDependency");
  ints(g, {2, status});
  for (bool f : flags)
    g.wrBool(290, f);
  ints(g, {order});
  g.wrObjectId(330, KaDbObjectId());
  g.wrBool(290, false);
  g.wrObjectId(330, KaDbObjectId());
  g.wrObjectId(330, KaDbObjectId());
  g.wrObjectId(360, KaDbObjectId());
  ints(g, {index});
}

void geomDependency(Groups& g, KaInt32 status, const wchar_t* subentClass, std::initializer_list<KaInt32> fields)
{
  dependencyHead(g, status, {true, false, true, true}, 2147483647, 1);
  g.wrString(100, L"AcDbAssocGeomDependency");
  ints(g, {0});
  g.wrBool(290, true);
  g.wrString(1, subentClass);
  ints(g, fields);
  g.wrBool(290, false);
}

// The groups of a subentity id manager: version, head (3, 0, 2), last id, the count of records and their
// integers, then the lists' integers (counts, ids, the third list's 0) and the closing flag.
void persSubentManager(Groups& g, KaInt32 version, KaInt32 lastId, KaInt32 records,
                       std::initializer_list<KaInt32> recordData, std::initializer_list<KaInt32> lists)
{
  g.wrString(100, L"AcDbAssocPersSubentManager");
  ints(g, {version, 3, 0, 2, lastId, records});
  ints(g, recordData);
  ints(g, lists);
  g.wrBool(290, false);
}

// The one record every drawing seen holds (example_2000, example_2018 and example_r14, DWG and DXF alike).
const std::initializer_list<KaInt32> kSubentRecord = {5, 0, 4, 3, 2, 2, 2, 21, 0, 0, 0, 0, 1, 3, 1,
                                                      1000000000, 1001, 1, 1000000000, 51001, 1, 1000000000,
                                                      351001, 0, 0, 0, 900, 0, 900, 0};

// example_2018.dwg, handles 390, 38E, 391, 392, 393, 394, 397, 2E3, 2E4, 396, 2E0 (example_2000.dwg
// and 2000_Cone.dwg give the persistent id manager the same form, with entries).
const TwinRow kTwins[] = {
    {"ACDBASSOCNETWORK 390", [] { return KaDbObjectPtr(KaDbAssocNetwork::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocAction");
       ints(g, {2, 0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {0, 0, 0, 0, 0, 0, 0});
       g.wrString(100, L"AcDbAssocNetwork");
       ints(g, {0, 1, 1});
       g.wrObjectId(330, KaDbObjectId());
       ints(g, {0});
     },
     "40AAAAA4050140", 51, "SHS"},
    {"ACDBASSOCNETWORK 38E", [] { return KaDbObjectPtr(KaDbAssocNetwork::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocAction");
       ints(g, {2, 0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {1, 0, 0, 0, 0, 0, 0});
       g.wrString(100, L"AcDbAssocNetwork");
       ints(g, {0, 1, 1});
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {0});
     },
     "40A406AAA40501C0", 59, "SHH"},
    {"ACDBASSOCACTION", [] { return KaDbObjectPtr(KaDbAssocAction::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocAction");
       ints(g, {2, 0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {1, 2, 2});
       g.wrObjectId(360, KaDbObjectId());
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {0, 1});
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {0, 0});
     },
     "40A4050240B901A0", 60, "SHHHH"},
    {"ACDBASSOCALIGNEDDIMACTIONBODY", [] { return KaDbObjectPtr(KaDbAssocAlignedDimActionBody::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionBody");
       ints(g, {2, 0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrString(100, L"ACDBASSOCALIGNEDDIMACTIONBODY");
       ints(g, {0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(330, KaDbObjectId());
     },
     "40A8", 14, "SSS"},
    {"ACDBASSOCOSNAPPOINTREFACTIONPARAM", [] { return KaDbObjectPtr(KaDbAssocOsnapPointRefActionParam::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionParam");
       ints(g, {1, 0});
       g.wrString(1, KaString());
       g.wrString(100, L"AcDbAssocCompoundActionParam");
       ints(g, {0, 0, 1});
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {0, 0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrString(100, L"ACDBASSOCOSNAPPOINTREFACTIONPARAM");
       ints(g, {0, 1});
       g.wrDouble(40, -1.0, -1);
     },
     "406A406A010000000000003C2FE02008", 106, "HS"},
    {"ACDBASSOCVERTEXACTIONPARAM", [] { return KaDbObjectPtr(KaDbAssocVertexActionParam::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionParam");
       ints(g, {1, 0});
       g.wrString(1, KaString());
       g.wrString(100, L"AcDbAssocSingleDependencyActionParam");
       ints(g, {0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrString(100, L"AcDbAssocVertexActionParam");
       ints(g, {0});
       g.wrPoint3d(10, KaGePoint3d(-54.05474532926735, 11789.649090833082, 0.0), -1);
     },
     "406A3C19C6F94041D2F001C8E6815D306C740A020080", 150, "S"},
    {"ACDBASSOCDEPENDENCY", [] { return KaDbObjectPtr(KaDbAssocDependency::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocDependency");
       ints(g, {2, 0});
       for (int i = 0; i < 4; ++i)
         g.wrBool(290, true);
       ints(g, {0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrBool(290, false);
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {2});
     },
     "40AF8810", 29, "SSSH"},
    {"ACAD_EVALUATION_GRAPH", [] { return KaDbObjectPtr(KaDbEvalGraph::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbEvalGraph");
       g.wrInt32(96, 1);
       g.wrInt32(97, 1);
       g.wrInt32(91, 0);
       g.wrInt32(93, 32);
       g.wrInt32(95, 1);
       g.wrObjectId(360, KaDbObjectId());
       for (int i = 0; i < 4; ++i)
         g.wrInt32(92, -1);
     },
     "40501406481013FFFFFFFCFFFFFFFF3FFFFFFFCFFFFFFFF8", 190, "H"},
    {"ACSH_HISTORY_CLASS", [] { return KaDbObjectPtr(KaDbShHistory::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbShHistory");
       g.wrInt32(90, 33);
       g.wrInt32(91, 29);
       g.wrObjectId(360, KaDbObjectId());
       g.wrInt32(92, 1);
       g.wrInt8(280, 0);
       g.wrInt8(281, 0);
     },
     "4851D40400", 32, "H"},
    {"ACDBASSOCGEOMDEPENDENCY", [] { return KaDbObjectPtr(KaDbAssocGeomDependency::createObject()); },
     [](Groups& g) { geomDependency(g, 0, L"AcDbAssocAsmBasedEntityPersSubentId", {0, 3, 3}); },
     "40AB3FFFFFDFC80D20B2068180", 98, "SSSH"},
    {"ACDBPERSSUBENTMANAGER", [] { return KaDbObjectPtr(KaDbPersSubentManager::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbPersSubentManager");
       ints(g, {2, 0, 2, 0, 0, 0});
     },
     "40A40AA0", 28, ""},
    {"2000: ACDBPERSSUBENTMANAGER", [] { return KaDbObjectPtr(KaDbPersSubentManager::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbPersSubentManager");
       ints(g, {2, 0, 2, 3, 0, 1, 1});
     },
     "40A40903901404", 54, "", KaDb::kDHL_2000},
    // example_2000.dwg (its DXF twin example_2000.dxf), handles 38E, 390, 391, 392, 393, 394, 396: the form
    // a file of 2000 holds.
    {"2000: ACDBASSOCNETWORK 38E", [] { return KaDbObjectPtr(KaDbAssocNetwork::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocAction");
       ints(g, {1, 1});
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {1, 0, 0});
       g.wrString(100, L"AcDbAssocNetwork");
       ints(g, {0, 1, 1});
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {1});
       g.wrObjectId(330, KaDbObjectId());
     },
     "40501406A40501A020", 67, "SHHS", KaDb::kDHL_2000},
    {"2000: ACDBASSOCNETWORK 390", [] { return KaDbObjectPtr(KaDbAssocNetwork::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocAction");
       ints(g, {1, 1});
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {0, 0, 0});
       g.wrString(100, L"AcDbAssocNetwork");
       ints(g, {0, 1, 1});
       g.wrObjectId(330, KaDbObjectId());
       ints(g, {1});
       g.wrObjectId(330, KaDbObjectId());
     },
     "40501AA405012020", 59, "SHSS", KaDb::kDHL_2000},
    {"2000: ACDBASSOCACTION", [] { return KaDbObjectPtr(KaDbAssocAction::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocAction");
       ints(g, {1, 1});
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {1, 2, 2});
       g.wrObjectId(360, KaDbObjectId());
       g.wrObjectId(360, KaDbObjectId());
     },
     "405014050240B0", 52, "SHHH", KaDb::kDHL_2000},
    {"2000: ACDBASSOCALIGNEDDIMACTIONBODY", [] { return KaDbObjectPtr(KaDbAssocAlignedDimActionBody::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionBody");
       ints(g, {1});
       g.wrString(100, L"AcDbAssocParamBasedActionBody");
       ints(g, {0, 0, 1});
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {0, 0, 0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrString(100, L"ACDBASSOCALIGNEDDIMACTIONBODY");
       ints(g, {0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrObjectId(330, KaDbObjectId());
     },
     "406901AA", 32, "HSSS", KaDb::kDHL_2000},
    {"2000: ACDBASSOCOSNAPPOINTREFACTIONPARAM", [] { return KaDbObjectPtr(KaDbAssocOsnapPointRefActionParam::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionParam");
       ints(g, {0});
       g.wrString(1, KaString());
       g.wrString(100, L"AcDbAssocCompoundActionParam");
       ints(g, {0, 0, 1});
       g.wrObjectId(360, KaDbObjectId());
       ints(g, {0, 0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrString(100, L"ACDBASSOCOSNAPPOINTREFACTIONPARAM");
       ints(g, {0, 1});
       g.wrDouble(40, -1.0, -1);
     },
     "AA406A010000000000003C2FC0", 98, "HS", KaDb::kDHL_2000},
    {"2000: ACDBASSOCVERTEXACTIONPARAM", [] { return KaDbObjectPtr(KaDbAssocVertexActionParam::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionParam");
       ints(g, {0});
       g.wrString(1, KaString());
       g.wrString(100, L"AcDbAssocSingleDependencyActionParam");
       ints(g, {0});
       g.wrObjectId(330, KaDbObjectId());
       g.wrString(100, L"AcDbAssocVertexActionParam");
       ints(g, {0});
       g.wrPoint3d(10, KaGePoint3d(-54.05474532926735, 11789.649090833082, 0.0), -1);
     },
     "AA3C19C6F94041D2F001C8E6815D306C7408", 142, "S", KaDb::kDHL_2000},
    {"2000: ACDBASSOCGEOMDEPENDENCY", [] { return KaDbObjectPtr(KaDbAssocGeomDependency::createObject()); },
     [](Groups& g) { geomDependency(g, 1, L"AcDbAssocSimplePersSubentId", {0, -1003, 3}); },
     "40901B3FFFFFDFC80D471058D118905CDCDBD8D4DA5B5C1B1954195C9CD4DD58995B9D1259002057F3FFFD0300", 353, "SSSH",
     KaDb::kDHL_2000, true},
    // 2000_Cone.dwg, handle 209: a manager of version 1 (one list of ids) without records.
    {"2000: ACDBASSOCPERSSUBENTMANAGER", [] { return KaDbObjectPtr(KaDbAssocPersSubentManager::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocPersSubentManager");
       ints(g, {1, 3, 0, 2, 1, 0, 0, 0});
       g.wrBool(290, false);
     },
     "40503902406A00", 49, "", KaDb::kDHL_2000},
    // example_2018.dwg and example_2000.dwg (example_r14.dwg alike), handle 2DF, against their DXF twins:
    // managers with one record, every integer a long.
    {"ACDBASSOCPERSSUBENTMANAGER with a record", [] { return KaDbObjectPtr(KaDbAssocPersSubentManager::createObject()); },
     [](Groups& g) { persSubentManager(g, 2, 3, 1, kSubentRecord, {3, 1, 2, 3, 1, 1, 0}); },
     "4090390240D01416411034090240915AA4050340400CA9A3B3A40C0001010032A68EC39C7000040400CA9A3B0656C1402A2100C00022100C00"
     "0240D0140903405018",
     527, ""},
    {"2000: ACDBASSOCPERSSUBENTMANAGER with a record", [] { return KaDbObjectPtr(KaDbAssocPersSubentManager::createObject()); },
     [](Groups& g) { persSubentManager(g, 1, 3, 1, kSubentRecord, {2, 2, 3, 0}); },
     "4050390240D01416411034090240915AA4050340400CA9A3B3A40C0001010032A68EC39C7000040400CA9A3B0656C1402A2100C00022100C00"
     "024090240E00",
     497, "", KaDb::kDHL_2000},
    // example_2018.dwg and example_2000.dwg (example_r14.dwg alike), handle 2E2; its DXF twin example_2018.dxf
    // gives the reals to 16 digits.
    {"ACSH_SWEEP_CLASS", [] { return KaDbObjectPtr(KaDbShSweep::createObject()); }, shSweepTwin,
     "3FFFFFFFD21474F1D840521475AA6A9AA600000030001014851DAAA9A812056ACC6470287239EDC3F8BE470354669FECBF182BC683001BA8500BE4"
     "70354669FECBF8C6470287239EDCBF26117A7ADA5F729020040000000003C0FEAA43BBA0287239EDC3F8212B0354669FEC3F182BC683001BA850"
     "0212B0354669FECBF83BBA0287239EDC3F26117A7ADA5F729020000000000003C2FEAA54D3A008000009023875FC9F4B9F2FF00BE470354669FE"
     "CBF3191C0A1C8E7B72FE4102D29C0E752FB170000000000000000003529C0E7D2FB170000000000000000003529C0E7D2FB17000800000000004"
     "1002D29C0E752FB1700080000000000410314D3800400000402000000000000340FD0360AF1A0C006EA1409845E9EB697DCA40C0A4BECDF4E6AA4"
     "024C697297BACCB4060E71697408CB04024C697297BACCB4000",
     2530, "P"},
    {"2000: ACSH_SWEEP_CLASS", [] { return KaDbObjectPtr(KaDbShSweep::createObject()); }, shSweepTwin,
     "3FFFFFFFD21474F1D840521475AA6A9AA740521476AAA6A04815AB3191C0A1C8E7B70FE2F91C0D519A7FB2FC60AF1A0C006EA1402F91C0D519A7F"
     "B2FE3191C0A1C8E7B72FC9845E9EB697DCA408010000000000F03FAA90EEE80A1C8E7B70FE084AC0D519A7FB0FC60AF1A0C006EA140084AC0D519"
     "A7FB2FE0EEE80A1C8E7B70FC9845E9EB697DCA408000000000000F0BFAA9534E802000002408E1D7F27D2E7CBFC02F91C0D519A7FB2FCC64702"
     "87239EDCBF9040B4A7039D4BEC5C000000000000000000D4A7039F4BEC5C000000000000000000D4A7039F4BEC5C002000000000010400B4A703"
     "9D4BEC5C00200000000001040C534E001000001008000000000000D03F40D82BC683001BA85026117A7ADA5F729030292FB37D39AA900931A5CA"
     "5EEB32D01839C5A5D0232C100931A5CA5EEB32D00",
     2488, "P", KaDb::kDHL_2000},
};

class AssocClasses : public KaEntityClassTest
{
};

TEST_F(AssocClasses, DxfGroupsFileAsTheDwgTwinAndReadBackAlike)
{
  for (const TwinRow& row : kTwins)
  {
    SCOPED_TRACE(row.name);
    Groups in;
    in.setVersion(KaDb::kDHL_2018);
    row.groups(in);
    KaDbObjectPtr p = row.make();
    ASSERT_EQ(p->dxfInFields(&in), eOk);
    EXPECT_TRUE(in.atEOF());

    // The common part of every object comes first; the class's own data follows it.
    KaStaticRxObject<KaSplitStream> common;
    common.version = row.version;
    KaBinaryData commonBytes;
    common.openW(&commonBytes);
    p->KaDbObject::dwgOutFields(&common);
    const KaUInt64 commonBits = common.bitPosition();
    common.close();
    KaStaticRxObject<KaSplitStream> dwg;
    dwg.version = row.version;
    KaBinaryData bytes;
    dwg.openW(&bytes);
    p->dwgOutFields(&dwg);
    const KaUInt64 written = dwg.bitPosition();
    dwg.close();
    EXPECT_EQ(bitsOf(bytes, written).substr(commonBits), bitsOfHex(row.hex, row.dataBits));
    EXPECT_EQ(dwg.refs.substr(common.refs.size()), row.refs);

    // The file's form read back: the whole data and the groups it came from.
    {
      KaStaticRxObject<KaSplitStream> file;
      file.version = row.version;
      file.texts = dwg.texts;
      file.openR(bytes.asArrayPtr(), written);
      KaDbObjectPtr pFile = row.make();
      const KaResult read = pFile->dwgInFields(&file);
      EXPECT_EQ(read, row.fileReadKept ? eNotImplementedYet : eOk);
      if (read == eOk)
      {
        EXPECT_EQ(file.bitPosition(), written);
        Groups out;
        out.setVersion(KaDb::kDHL_2018);
        pFile->dxfOutFields(&out);
        Groups expected;
        row.groups(expected);
        EXPECT_EQ(describe(out), describe(expected));
      }
    }

    // Back from DWG (a copy filer's form) and out to DXF: the groups it was read from.
    KaMemoryDwgFiler copy;
    copy.setVersion(KaDb::kDHL_2018);
    p->dwgOutFields(&copy);
    copy.rewind();
    KaDbObjectPtr pBack = row.make();
    ASSERT_EQ(pBack->dwgInFields(&copy), eOk);
    EXPECT_EQ(copy.tell(), copy.bytes().size());
    Groups out;
    out.setVersion(KaDb::kDHL_2018);
    pBack->dxfOutFields(&out);
    Groups expected;
    row.groups(expected);
    EXPECT_EQ(describe(out), describe(expected));
  }
}

// The data a file of `version` holds of the object, its common part left out.
std::string classDataBits(const KaDbObject* p, KaDb::DwgVersion version)
{
  KaStaticRxObject<KaSplitStream> common;
  common.version = version;
  KaBinaryData commonBytes;
  common.openW(&commonBytes);
  p->KaDbObject::dwgOutFields(&common);
  const KaUInt64 commonBits = common.bitPosition();
  common.close();
  KaStaticRxObject<KaSplitStream> dwg;
  dwg.version = version;
  KaBinaryData bytes;
  dwg.openW(&bytes);
  p->dwgOutFields(&dwg);
  const KaUInt64 written = dwg.bitPosition();
  dwg.close();
  return bitsOf(bytes, written).substr(commonBits);
}

const TwinRow& twinNamed(const std::string& name)
{
  for (const TwinRow& row : kTwins)
    if (name == row.name)
      return row;
  throw std::out_of_range(name);
}

// A parameter's head takes the form of the file written: read from a 2000 drawing and saved as 2018 it
// gives the 2018 twin's bits, and back.
TEST_F(AssocClasses, ParameterHeadTakesTheFormOfTheFileWritten)
{
  for (const char* name : {"ACDBASSOCVERTEXACTIONPARAM", "ACDBASSOCOSNAPPOINTREFACTIONPARAM"})
  {
    const TwinRow& later = twinNamed(name);
    const TwinRow& older = twinNamed(std::string("2000: ") + name);
    for (const auto& [from, to] : {std::pair(&older, &later), std::pair(&later, &older)})
    {
      SCOPED_TRACE(from->name);
      Groups in;
      in.setVersion(KaDb::kDHL_2018);
      from->groups(in);
      KaDbObjectPtr p = from->make();
      ASSERT_EQ(p->dxfInFields(&in), eOk);
      EXPECT_EQ(classDataBits(p.get(), to->version), bitsOfHex(to->hex, to->dataBits));
    }
  }
}

struct RefusedRow
{
  const char* name;
  std::function<KaDbObjectPtr()> make;
  std::function<void(Groups&)> groups;
  KaResult code;
};

// Another version of a class waits (carried as read, as before); a group out of place or a list whose
// entries no drawing has shown is bad input.
const RefusedRow kRefused[] = {
    {"action of version 3", [] { return KaDbObjectPtr(KaDbAssocAction::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocAction");
       ints(g, {3, 1});
     },
     eNotImplementedYet},
    {"parameter of version 2", [] { return KaDbObjectPtr(KaDbAssocVertexActionParam::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionParam");
       ints(g, {2});
       g.wrString(1, KaString());
     },
     eNotImplementedYet},
    {"dependency with a flag missing", [] { return KaDbObjectPtr(KaDbAssocDependency::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocDependency");
       ints(g, {2, 0});
       g.wrBool(290, true);
       ints(g, {0});
     },
     eInvalidInput},
    {"body with a group left over", [] { return KaDbObjectPtr(KaDbAssocAlignedDimActionBody::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionBody");
       ints(g, {2, 0});
       g.wrObjectId(330, KaDbObjectId());
       ints(g, {7});
     },
     eInvalidInput},
    {"network with a named action missing", [] { return KaDbObjectPtr(KaDbAssocNetwork::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocNetwork");
       ints(g, {0, 0, 0, 1});
     },
     eInvalidInput},
    {"network with a negative count", [] { return KaDbObjectPtr(KaDbAssocNetwork::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocNetwork");
       ints(g, {0, 0, -1});
     },
     eInvalidInput},
    {"body of version 1 without its parameter-based part", [] { return KaDbObjectPtr(KaDbAssocAlignedDimActionBody::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionBody");
       ints(g, {1, 0});
     },
     eInvalidInput},
    {"geometry dependency on an id of another class", [] { return KaDbObjectPtr(KaDbAssocGeomDependency::createObject()); },
     [](Groups& g) { geomDependency(g, 0, L"AcDbAssocIndexPersSubentId", {0, 3, 3}); },
     eNotImplementedYet},
    {"persistent id manager with second entries", [] { return KaDbObjectPtr(KaDbPersSubentManager::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbPersSubentManager");
       ints(g, {2, 0, 2, 0, 1, 0});
     },
     eInvalidInput},
    // A record's end is not known: the lists read to the end from two places (after 7, and after 7, 1).
    {"subentity id manager whose records' end is not known", [] { return KaDbObjectPtr(KaDbAssocPersSubentManager::createObject()); },
     [](Groups& g) { persSubentManager(g, 2, 1, 1, {7}, {1, 0, 0, 0}); },
     eInvalidInput},
    {"subentity id manager whose lists do not close its data", [] { return KaDbObjectPtr(KaDbAssocPersSubentManager::createObject()); },
     [](Groups& g) { persSubentManager(g, 2, 3, 1, {7}, {1, 2, 0, 5}); },
     eInvalidInput},
    {"graph with edges", [] { return KaDbObjectPtr(KaDbEvalGraph::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbEvalGraph");
       g.wrInt32(96, 0);
       g.wrInt32(97, 0);
       g.wrInt32(93, 1);
     },
     eInvalidInput},
};

TEST_F(AssocClasses, OtherFormsAreRefusedClearly)
{
  for (const RefusedRow& row : kRefused)
  {
    SCOPED_TRACE(row.name);
    Groups in;
    in.setVersion(KaDb::kDHL_2018);
    row.groups(in);
    KaDbObjectPtr p = row.make();
    const KaResult code = resultOf([&] { return p->dxfInFields(&in); });
    EXPECT_EQ(code, row.code);
  }
}

TEST_F(AssocClasses, GeomDependencyIdWithoutA2007FormIsRefusedForSuchAFile)
{
  // The id's class of a 2000 drawing: DWG 2007 and later give it by a number no drawing has shown for it.
  KaDbAssocGeomDependencyPtr p = KaDbAssocGeomDependency::createObject();
  Groups in;
  in.setVersion(KaDb::kDHL_2018);
  geomDependency(in, 1, L"AcDbAssocSimplePersSubentId", {0, -1003, 3});
  ASSERT_EQ(p->dxfInFields(&in), eOk);
  EXPECT_EQ(p->subentIdClass(), KaString(L"AcDbAssocSimplePersSubentId"));
  EXPECT_EQ(p->subentIdField(1), -1003);
  KaStaticRxObject<KaSplitStream> dwg;
  KaBinaryData bytes;
  dwg.openW(&bytes);
  const KaResult code = resultOf([&] { p->dwgOutFields(&dwg); return eOk; });
  EXPECT_EQ(code, eNotImplementedYet);
  // Copies keep the name whatever the version.
  KaMemoryDwgFiler copy;
  copy.setVersion(KaDb::kDHL_2018);
  p->dwgOutFields(&copy);
  copy.rewind();
  KaDbAssocGeomDependencyPtr pBack = KaDbAssocGeomDependency::createObject();
  ASSERT_EQ(pBack->dwgInFields(&copy), eOk);
  EXPECT_EQ(pBack->subentIdClass(), KaString(L"AcDbAssocSimplePersSubentId"));
}

TEST_F(AssocClasses, SubentManagerRecordsOfAFileAreReadWhereTheListsTellTheirEnd)
{
  // A file's records are not counted in integers: the lists that close the data must read from one place.
  struct Case
  {
    const char* name;
    std::vector<KaInt32> data; // after the common part, up to the closing bit
    KaResult code;
  };
  const Case cases[] = {
      {"one place", {2, 3, 0, 2, 3, 1, 7, 1, 3, 0, 0}, eOk},
      {"two places", {2, 3, 0, 2, 1, 1, 7, 1, 0, 0, 0}, eNotImplementedYet},
      {"no place", {2, 3, 0, 2, 3, 1, 7, 1, 2, 0, 5}, eNotImplementedYet},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaDbAssocPersSubentManagerPtr p = KaDbAssocPersSubentManager::createObject();
    KaStaticRxObject<KaSplitStream> file;
    KaBinaryData bytes;
    file.openW(&bytes);
    p->KaDbObject::dwgOutFields(&file);
    for (KaInt32 v : c.data)
      file.wrInt32(v);
    file.wrBool(false);
    const KaUInt64 n = file.bitPosition();
    file.close();
    file.openR(bytes.asArrayPtr(), n);
    EXPECT_EQ(resultOf([&] { return p->dwgInFields(&file); }), c.code);
    if (c.code == eOk)
    {
      EXPECT_EQ(p->recordCount(), 1);
      EXPECT_EQ(p->recordData(), std::vector<KaInt32>({7}));
      EXPECT_EQ(p->ids(0), std::vector<KaInt32>({3}));
      EXPECT_TRUE(p->ids(1).empty());
    }
  }
}

TEST_F(AssocClasses, DwgCountsBeyondTheDataAreRefused)
{
  // A network whose action count is negative.
  KaDbAssocNetworkPtr p = KaDbAssocNetwork::createObject();
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  p->KaDbObject::dwgOutFields(&dwg);
  for (KaInt32 v : {2, 0})
    dwg.wrInt32(v);
  dwg.wrSoftPointerId(KaDbObjectId());
  dwg.wrHardOwnershipId(KaDbObjectId());
  for (KaInt32 v : {0, 0, 0, 0, 0, 0, 0, 0, 0, -5})
    dwg.wrInt32(v);
  dwg.rewind();
  const KaResult code = resultOf([&] { return p->dwgInFields(&dwg); });
  EXPECT_EQ(code, eInvalidInput);
}

// A drawing's network, action, body and parameter read from a twin of `version` ("2000: " rows or the
// 2018 ones) and tied together: the network owns the action, which owns the body.
struct AssocChain
{
  KaDbObjectId network, action, body, param;
};

KaDbObjectId addTwin(KaDbDatabase* pDb, const std::string& name, const KaDbObjectId& owner)
{
  const TwinRow& row = twinNamed(name);
  Groups in;
  in.setVersion(KaDb::kDHL_2018);
  row.groups(in);
  KaDbObjectPtr p = row.make();
  if (p->dxfInFields(&in) != eOk)
    throw std::runtime_error(name);
  return pDb->addKaDbObject(p.get(), owner);
}

// The record of an action (a network too) held by the drawing.
KaDbAssocActionImpl* actionOf(const KaDbObjectId& id)
{
  return KaDbAssocActionImpl::getImpl(KaDbAssocAction::cast(id.openObject(KaDb::kForWrite).get()).get());
}

AssocChain assocChain(KaDbDatabase* pDb, const std::string& prefix, const std::string& bodyRow)
{
  AssocChain c;
  c.network = addTwin(pDb, prefix + "ACDBASSOCNETWORK 38E", KaDbObjectId());
  c.action = addTwin(pDb, prefix + "ACDBASSOCACTION", c.network);
  c.body = addTwin(pDb, bodyRow, c.action);
  const bool older = !prefix.empty();
  c.param = addTwin(pDb, prefix + "ACDBASSOCVERTEXACTIONPARAM", older ? c.body : c.action);
  KaDbAssocNetworkPtr pNetworkObject = KaDbAssocNetwork::cast(c.network.openObject(KaDb::kForWrite).get());
  KaDbAssocNetworkImpl* pNetwork = KaDbAssocNetworkImpl::getImpl(pNetworkObject.get());
  pNetwork->m_actions.at(0).id = c.action;
  if (older)
    pNetwork->m_namedActions.at(0) = c.action;
  KaDbAssocActionImpl* pAction = actionOf(c.action);
  pAction->m_owningNetwork = c.network;
  pAction->m_body = c.body;
  KaDbAssocAlignedDimActionBodyPtr pBody = KaDbAssocAlignedDimActionBody::cast(c.body.openObject(KaDb::kForWrite).get());
  if (!pBody.isNull())
  {
    auto* pb = KaDbAssocAlignedDimActionBodyImpl::getImpl(pBody.get());
    (older ? pb->m_params : pAction->m_params) = {c.param};
  }
  return c;
}

void saveConvert(const KaDbObjectId& id, KaDb::DwgVersion version)
{
  KaDbObjectPtr p = id.openObject(KaDb::kForWrite);
  KaDbObjectId replacement;
  bool exchange = false;
  p->decomposeForSave(version, replacement, exchange);
}

// The object's data as the twin's version files it, against the twin's.
void expectTwin(const KaDbObjectId& id, const std::string& name)
{
  SCOPED_TRACE(name);
  const TwinRow& row = twinNamed(name);
  EXPECT_EQ(classDataBits(id.openObject().get(), row.version), bitsOfHex(row.hex, row.dataBits));
}

// A save takes the actions' form of the version written: before 2013 the body owns the parameters (version
// 1), from 2013 on the action (version 2), as the same drawing's 2000 and 2018 files show; there and back
// gives each twin's bits.
TEST_F(AssocClasses, ActionsTakeTheFormOfTheVersionSaved)
{
  for (const bool fromOlder : {true, false})
  {
    SCOPED_TRACE(fromOlder ? "from 2000" : "from 2018");
    const std::string prefix = fromOlder ? "2000: " : "";
    const AssocChain c = assocChain(m_pDb.get(), prefix, prefix + "ACDBASSOCALIGNEDDIMACTIONBODY");
    for (const KaDb::DwgVersion version : {KaDb::kDHL_2018, KaDb::kDHL_2000, KaDb::kDHL_2013, KaDb::kDHL_2010})
    {
      SCOPED_TRACE(static_cast<int>(version));
      saveConvert(c.network, version);
      saveConvert(c.action, version);
      saveConvert(c.param, version);
      const bool later = version >= KaDb::kDHL_2013;
      const std::string twin = later ? "" : "2000: ";
      // The status stays as read (the 2000 file marks its actions changed, the 2018 one not): the twin's
      // is set for the comparison of the rest.
      for (const KaDbObjectId& id : {c.network, c.action})
      {
        KaDbAssocActionImpl* p = actionOf(id);
        EXPECT_EQ(p->m_status, fromOlder ? 1 : 0);
        p->m_status = later ? 0 : 1;
      }
      expectTwin(c.network, twin + "ACDBASSOCNETWORK 38E");
      expectTwin(c.action, twin + "ACDBASSOCACTION");
      for (const KaDbObjectId& id : {c.network, c.action})
        actionOf(id)->m_status = fromOlder ? 1 : 0;
      expectTwin(c.body, twin + "ACDBASSOCALIGNEDDIMACTIONBODY");
      EXPECT_EQ(c.param.openObject()->ownerId(), later ? c.action : c.body);
      // The parameter's head too, DXF alike (after the common groups).
      Groups out, expected;
      out.setVersion(KaDb::kDHL_2018);
      c.param.openObject()->dxfOutFields(&out);
      twinNamed(twin + "ACDBASSOCVERTEXACTIONPARAM").groups(expected);
      EXPECT_TRUE(describe(out).ends_with(describe(expected))) << describe(out);
      const auto params = KaDbAssocAction::cast(c.action.openObject().get())->params();
      EXPECT_EQ(params, later ? std::vector<KaDbObjectId>{c.param} : std::vector<KaDbObjectId>{});
    }
  }
}

// An action whose body is of a class not built keeps the form it was read in: its parameters cannot move.
TEST_F(AssocClasses, ActionWithABodyOfAnotherClassKeepsItsForm)
{
  const AssocChain c = assocChain(m_pDb.get(), "2000: ", "2000: ACDBASSOCOSNAPPOINTREFACTIONPARAM");
  saveConvert(c.action, KaDb::kDHL_2018);
  expectTwin(c.action, "2000: ACDBASSOCACTION");
  EXPECT_EQ(c.param.openObject()->ownerId(), c.body);
}
} // namespace

// ---- Nodes of a solid's history: the box and the sweep ----

namespace
{
// The node's sections as the corpus's drawings give them (angle codes in degrees).
void shNode(Groups& g, KaInt32 minor, std::initializer_list<double> transform, KaInt32 step)
{
  g.wrString(100, L"AcDbEvalExpr");
  g.wrInt32(90, 1);
  g.wrInt32(98, 33);
  g.wrInt32(99, minor);
  g.wrString(100, L"AcDbShHistoryNode");
  g.wrInt32(90, 33);
  g.wrInt32(91, minor);
  int code = 40;
  for (double value : transform)
  {
    if (code >= 50)
      g.wrAngle(code++, value, -1);
    else
      g.wrDouble(code++, value, -1);
  }
  g.wrInt16(62, 256);
  g.wrInt32(92, step);
  g.wrObjectId(347, KaDbObjectId());
  g.wrString(100, L"AcDbShPrimitive");
}

void shBox(Groups& g)
{
  shNode(g, 155, {1, 0, 0, 13.07388268231286, 0, -1, 0, 2.437484108250863, 0, 0, 57.29577951308232, 18.28817584913748, 0, 0, 0,
                  57.29577951308232},
         3);
  g.wrString(100, L"AcDbShBox");
  g.wrInt32(90, 33);
  g.wrInt32(91, 155);
  g.wrDouble(40, 5.212766356463204, -1);
  g.wrDouble(41, 2.722003454657063, -1);
  g.wrDouble(42, 0.6383777655023177, -1);
}

// The sweep's own part after its two transforms, alike in both samples.
void shSweepEnd(Groups& g)
{
  g.wrBool(290, true);
  g.wrInt16(70, 2);
  g.wrInt16(71, 2);
  const bool flags[5] = {true, false, true, true, true};
  for (int i = 0; i < 5; ++i)
    g.wrBool(292 + i, flags[i]);
  g.wrPoint3d(11, KaGePoint3d(0, 0, 0), -1);
  g.wrString(100, L"AcDbShSweep");
}

void shSweep(Groups& g)
{
  shNode(g, 29, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 57.29577951308232, 0, 0, 0, 0, 57.29577951308232}, 1);
  g.wrString(100, L"AcDbShSweepBase");
  g.wrInt32(90, 33);
  g.wrInt32(91, 29);
  g.wrPoint3d(10, KaGePoint3d(0, 0, 0), -1);
  const KaUInt8 profile[3] = {0x02, 0x40, 0xCC}, path[2] = {0x01, 0xCC};
  g.wrInt32(92, 77);
  g.wrInt32(90, 16);
  g.wrBinaryChunk(310, profile, 3);
  g.wrInt32(93, 77);
  g.wrInt32(90, 8);
  g.wrBinaryChunk(310, path, 2);
  for (int code : {42, 43, 44, 45, 48, 49})
    g.wrDouble(code, code == 48 ? 1.0 : 0.0, -1);
  for (int code : {46, 47})
    for (int i = 0; i < 16; ++i)
      g.wrDouble(code, i % 5 == 0 ? 1.0 : (i == 3 ? 2231.000092348011 : 0.0), -1);
  shSweepEnd(g);
}

// example_2018.dxf, handle 2E2, with the reals of its DWG twins: the profile (a polyline) and the path (a
// line) as the DXF gives them, a byte more than their bits take.
void shSweepTwin(Groups& g)
{
  shNode(g, 29, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 57.29577951308232, 0, 0, 0, 0, 57.29577951308232}, 1);
  g.wrString(100, L"AcDbShSweepBase");
  g.wrInt32(90, 33);
  g.wrInt32(91, 29);
  g.wrPoint3d(10, KaGePoint3d(0, 0, 0), -1);
  const std::string profile = "02408E1D7F27D2E7CBFC02F91C0D519A7FB2FCC6470287239EDCBF9040B4A7039D4BEC5C000000000000000000D4A7039F4B"
                              "EC5C000000000000000000D4A7039F4BEC5C002000000000010400B4A7039D4BEC5C00200000000001040CCC";
  const std::string path = "01008000000000000D03F40D82BC683001BA85026117A7ADA5F729030292FB37D39AA900931A5CA5EEB32D01839C5A5D0232"
                           "C100931A5CA5EEB32D00CC";
  for (const auto& [code, bits, hex] : {std::tuple(92, 744, profile), std::tuple(93, 480, path)})
  {
    g.wrInt32(code, 77);
    g.wrInt32(90, bits);
    KaBinaryData bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.append(static_cast<KaUInt8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    g.wrBinaryChunk(310, bytes.asArrayPtr(), static_cast<KaUInt32>(bytes.size()));
  }
  for (int code : {42, 43, 44, 45, 48, 49})
    g.wrDouble(code, code == 48 ? 1.0 : 0.0, -1);
  const double c = 0.44715202507461205, s = 0.8944579735636962, c2 = 0.4471520250762386, s2 = 0.8944579735628829;
  const double x = 2231.000092348011, y = 13562.827511939031;
  for (double value : {c, 0.0, -s, x, -s, 0.0, -c, y, 0.0, 1.0000000000000002, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0})
    g.wrDouble(46, value, -1);
  for (double value : {c2, 0.0, s2, x, -s2, 0.0, c2, y, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0})
    g.wrDouble(47, value, -1);
  shSweepEnd(g);
}

struct ShRow
{
  const char* name;
  std::function<KaDbObjectPtr()> make;
  std::function<void(Groups&)> groups;
};

const ShRow kShRows[] = {
    {"ACSH_BOX_CLASS", [] { return KaDbObjectPtr(KaDbShBox::createObject()); }, shBox},
    {"ACSH_SWEEP_CLASS", [] { return KaDbObjectPtr(KaDbShSweep::createObject()); }, shSweep},
};
} // namespace

// Read from DXF and written back, through a copy filer or through a DWG file's form of each version that
// holds them: the groups they came from.
TEST_F(AssocClasses, HistoryBoxAndSweepKeepTheirDxfGroupsThroughEveryForm)
{
  for (const ShRow& row : kShRows)
  {
    SCOPED_TRACE(row.name);
    Groups in;
    in.setVersion(KaDb::kDHL_2018);
    row.groups(in);
    KaDbObjectPtr p = row.make();
    ASSERT_EQ(p->dxfInFields(&in), eOk);
    EXPECT_TRUE(in.atEOF());
    Groups expected;
    row.groups(expected);
    Groups out;
    out.setVersion(KaDb::kDHL_2018);
    p->dxfOutFields(&out);
    EXPECT_EQ(describe(out), describe(expected));

    KaMemoryDwgFiler copy;
    copy.setVersion(KaDb::kDHL_2018);
    p->dwgOutFields(&copy);
    copy.rewind();
    KaDbObjectPtr pBack = row.make();
    ASSERT_EQ(pBack->dwgInFields(&copy), eOk);
    EXPECT_EQ(copy.tell(), copy.bytes().size());
    Groups back;
    back.setVersion(KaDb::kDHL_2018);
    pBack->dxfOutFields(&back);
    EXPECT_EQ(describe(back), describe(expected));

    for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                     KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    {
      SCOPED_TRACE(static_cast<int>(version));
      KaStaticRxObject<KaSplitStream> file;
      file.version = version;
      KaBinaryData bytes;
      file.openW(&bytes);
      ASSERT_EQ(resultOf([&] { p->dwgOutFields(&file); return eOk; }), eOk);
      const KaUInt64 written = file.bitPosition();
      file.close();
      KaStaticRxObject<KaSplitStream> in;
      in.version = version;
      in.texts = file.texts;
      in.openR(bytes.asArrayPtr(), written);
      KaDbObjectPtr pFile = row.make();
      ASSERT_EQ(pFile->dwgInFields(&in), eOk);
      EXPECT_EQ(in.bitPosition(), written);
      Groups fromFile;
      fromFile.setVersion(KaDb::kDHL_2018);
      pFile->dxfOutFields(&fromFile);
      EXPECT_EQ(describe(fromFile), describe(expected));
    }
  }
}

// example_2018.dxf's box with the data its DWG file gives after the common part: the node as the sweep's
// (lead -1, its versions, a null value, the id, the versions, the transform, the colour, the step), then
// the box's version and sizes.
TEST_F(AssocClasses, HistoryBoxFilesItsSizesAfterTheNode)
{
  Groups in;
  in.setVersion(KaDb::kDHL_2018);
  shBox(in);
  KaDbObjectPtr p = KaDbShBox::createObject();
  ASSERT_EQ(p->dxfInFields(&in), eOk);
  const std::string bits = classDataBits(p.get(), KaDb::kDHL_2018);
  // A long of 33 as a bit long (01 then 8 bits), of 155 alike, three reals in full (00 then 64 bits).
  auto bitLong = [](KaUInt8 value) {
    std::string s = "01";
    for (int i = 7; i >= 0; --i)
      s += ((value >> i) & 1) ? '1' : '0';
    return s;
  };
  auto bitDouble = [](double value) {
    KaUInt64 raw = 0;
    std::memcpy(&raw, &value, 8);
    std::string s = "00";
    for (int byte = 0; byte < 8; ++byte)
      for (int i = 7; i >= 0; --i)
        s += ((raw >> (8 * byte + i)) & 1) ? '1' : '0';
    return s;
  };
  const std::string box = bitLong(33) + bitLong(155) + bitDouble(5.212766356463204) + bitDouble(2.722003454657063) +
                          bitDouble(0.6383777655023177);
  ASSERT_GE(bits.size(), box.size());
  EXPECT_EQ(bits.substr(bits.size() - box.size()), box);
  // The node leads with a long of -1 in full (00 then 32 bits).
  EXPECT_EQ(bits.substr(0, 34), "00" + std::string(8, '1') + std::string(8, '1') + std::string(8, '1') + std::string(8, '1'));
}

TEST_F(AssocClasses, HistoryNodeGroupsOutOfPlaceAreRefused)
{
  Groups in;
  in.setVersion(KaDb::kDHL_2018);
  shBox(in);
  in.wrDouble(43, 1.0, -1); // a group after the box's last
  KaDbObjectPtr p = KaDbShBox::createObject();
  const KaResult code = resultOf([&] { return p->dxfInFields(&in); });
  EXPECT_EQ(code, eInvalidInput);
}

// ---- The association framework's id manager ----

namespace
{
// ezdxf_uncommon.dxf, handle 620: no records.
void assocManagerWithoutRecords(Groups& g)
{
  g.wrString(100, L"AcDbAssocPersSubentManager");
  ints(g, {2, 3, 0, 2, 8, 0, 5, 1, 3, 4, 6, 8, 4, 1, 3, 4, 6, 0});
  g.wrBool(290, false);
}

// example_2018.dxf, handle 2DF: one record.
void assocManagerWithARecord(Groups& g)
{
  g.wrString(100, L"AcDbAssocPersSubentManager");
  ints(g, {2, 3, 0, 2, 3, 1, 5, 0, 4, 3, 2, 2, 2, 21, 0, 0, 0, 0, 1, 3, 1, 1000000000, 1001, 1, 1000000000, 51001, 1,
           1000000000, 351001, 0, 0, 0, 900, 0, 900, 0, 3, 1, 2, 3, 1, 1, 0});
  g.wrBool(290, false);
}
} // namespace

TEST_F(AssocClasses, AssocPersSubentManagerWithoutRecordsGoesThroughEveryForm)
{
  Groups in;
  in.setVersion(KaDb::kDHL_2018);
  assocManagerWithoutRecords(in);
  KaDbAssocPersSubentManagerPtr p = KaDbAssocPersSubentManager::createObject();
  ASSERT_EQ(p->dxfInFields(&in), eOk);
  EXPECT_TRUE(in.atEOF());
  EXPECT_EQ(p->lastId(), 8);
  EXPECT_EQ(p->ids(0), (std::vector<KaInt32>{1, 3, 4, 6, 8}));
  EXPECT_EQ(p->ids(1), (std::vector<KaInt32>{1, 3, 4, 6}));
  Groups expected;
  assocManagerWithoutRecords(expected);

  // A DWG file's form (the integers as longs, the flag a bit, as the DWG twins of the other drawings give
  // them) and a copy filer's, each read back.
  KaStaticRxObject<KaSplitStream> file;
  KaBinaryData bytes;
  file.openW(&bytes);
  p->dwgOutFields(&file);
  const KaUInt64 written = file.bitPosition();
  file.close();
  KaStaticRxObject<KaSplitStream> fileIn;
  fileIn.openR(bytes.asArrayPtr(), written);
  KaMemoryDwgFiler copy;
  copy.setVersion(KaDb::kDHL_2018);
  p->dwgOutFields(&copy);
  copy.rewind();
  for (KaDbDwgFiler* pFiler : {static_cast<KaDbDwgFiler*>(&fileIn), static_cast<KaDbDwgFiler*>(&copy)})
  {
    KaDbAssocPersSubentManagerPtr pBack = KaDbAssocPersSubentManager::createObject();
    ASSERT_EQ(pBack->dwgInFields(pFiler), eOk);
    Groups out;
    out.setVersion(KaDb::kDHL_2018);
    pBack->dxfOutFields(&out);
    EXPECT_EQ(describe(out), describe(expected));
  }
  EXPECT_EQ(fileIn.bitPosition(), written);
}

// A manager with a record (example_2018.dwg, handle 2DF, and its DXF twin): DXF and the DWG file's data
// give the same integers, the record's kept as read; one bit more after the closing one and the file's
// data stays the proxy it was.
TEST_F(AssocClasses, AssocPersSubentManagerWithARecordKeepsItsIntegers)
{
  Groups in;
  in.setVersion(KaDb::kDHL_2018);
  assocManagerWithARecord(in);
  KaDbAssocPersSubentManagerPtr pDxf = KaDbAssocPersSubentManager::createObject();
  ASSERT_EQ(pDxf->dxfInFields(&in), eOk);

  const std::string hex = "4090390240D01416411034090240915AA4050340400CA9A3B3A40C0001010032A68EC39C7000040400CA9A3B0656C1402A"
                          "2100C00022100C000240D0140903405018";
  KaBinaryData bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.append(static_cast<KaUInt8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  // The object's common part, then the class's data of nBits.
  KaBinaryData withCommon[2];
  KaUInt64 nBits[2] = {527, 528};
  for (int i = 0; i < 2; ++i)
  {
    KaStaticRxObject<KaSplitStream> out;
    out.openW(&withCommon[i]);
    pDxf->KaDbObject::dwgOutFields(&out);
    out.wrBitRun(bytes.asArrayPtr(), nBits[i]);
    nBits[i] = out.bitPosition();
    out.close();
  }
  KaStaticRxObject<KaSplitStream> file;
  file.openR(withCommon[0].asArrayPtr(), nBits[0]);
  KaDbAssocPersSubentManagerPtr pDwg = KaDbAssocPersSubentManager::createObject();
  ASSERT_EQ(pDwg->dwgInFields(&file), eOk);
  for (const KaDbAssocPersSubentManager* p : {pDxf.get(), pDwg.get()})
  {
    EXPECT_EQ(p->lastId(), 3);
    EXPECT_EQ(p->recordCount(), 1);
    EXPECT_EQ(p->recordData().size(), 30u);
    EXPECT_EQ(p->recordData().front(), 5);
    EXPECT_EQ(p->ids(0), (std::vector<KaInt32>{1, 2, 3}));
    EXPECT_EQ(p->ids(1), (std::vector<KaInt32>{1}));
  }

  KaStaticRxObject<KaSplitStream> longer;
  longer.openR(withCommon[1].asArrayPtr(), nBits[1]);
  EXPECT_EQ(KaDbAssocPersSubentManager::createObject()->dwgInFields(&longer), eNotImplementedYet);
}
