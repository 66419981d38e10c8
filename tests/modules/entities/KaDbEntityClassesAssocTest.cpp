// Association and solid-history objects: their DXF groups, as a 2018 drawing gives them, file to the DWG 2018
// data its DWG twin holds bit for bit, and read back from either form to the same groups; other versions of
// a class and groups out of place are refused, clearly.
#include "KaEntityClassFixture.h"

#include "KaDbAssocAction.h"
#include "KaDbAssocAlignedDimActionBody.h"
#include "KaDbAssocDependency.h"
#include "KaDbAssocNetwork.h"
#include "KaDbAssocOsnapPointRefActionParam.h"
#include "KaDbAssocVertexActionParam.h"
#include "KaDbEvalGraph.h"
#include "KaDbShHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Groups = KaMemoryDxfFiler;

// A DWG 2018 file's object stream that keeps the references and texts apart, as the file's own streams do:
// what is left is the data stream, to compare with the twin's.
class KaSplitStream : public KaFileDwgStream
{
public:
  KaSplitStream() { version = KaDb::kDHL_2018; }
  void wrSoftPointerId(const KaDbObjectId&) override { refs += 'S'; }
  void wrHardPointerId(const KaDbObjectId&) override { refs += 'P'; }
  void wrSoftOwnershipId(const KaDbObjectId&) override { refs += 'O'; }
  void wrHardOwnershipId(const KaDbObjectId&) override { refs += 'H'; }
  void wrString(const KaString& value) override { texts.push_back(value); }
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
};

// example_2018.dwg, handles 390, 38E, 391, 392, 393, 394, 397, 2E3, 2E4.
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
    KaBinaryData commonBytes;
    common.openW(&commonBytes);
    p->KaDbObject::dwgOutFields(&common);
    const KaUInt64 commonBits = common.bitPosition();
    common.close();
    KaStaticRxObject<KaSplitStream> dwg;
    KaBinaryData bytes;
    dwg.openW(&bytes);
    p->dwgOutFields(&dwg);
    const KaUInt64 written = dwg.bitPosition();
    dwg.close();
    EXPECT_EQ(bitsOf(bytes, written).substr(commonBits), bitsOfHex(row.hex, row.dataBits));
    EXPECT_EQ(dwg.refs.substr(common.refs.size()), row.refs);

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
    {"action of version 1", [] { return KaDbObjectPtr(KaDbAssocAction::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocAction");
       ints(g, {1, 1});
     },
     eNotImplementedYet},
    {"parameter of version 0", [] { return KaDbObjectPtr(KaDbAssocVertexActionParam::createObject()); },
     [](Groups& g) {
       g.wrString(100, L"AcDbAssocActionParam");
       ints(g, {0});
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
    {"network with erased actions", [] { return KaDbObjectPtr(KaDbAssocNetwork::createObject()); },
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
    KaResult code = eOk;
    try
    {
      code = p->dxfInFields(&in);
    }
    catch (const KaError& e)
    {
      code = e.code();
    }
    EXPECT_EQ(code, row.code);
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
  KaResult code = eOk;
  try
  {
    code = p->dwgInFields(&dwg);
  }
  catch (const KaError& e)
  {
    code = e.code();
  }
  EXPECT_EQ(code, eInvalidInput);
}
} // namespace
