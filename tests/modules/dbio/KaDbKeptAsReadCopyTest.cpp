// Copies of objects and entities a file gave in a form the system keeps as read: every group comes into
// the copy, the groups naming other objects translated through the clone's id map, and a DXF file written
// after the copy holds the copy with its groups.
#include "KaDbDictionary.h"
#include "KaDbDwgRawObject.h"
#include "KaDwgFileFiler.h"
#include "KaDwgStream.h"
#include "KaCorpusFiles.h"
#include "KaDbDatabaseFiling.h"
#include "KaHandleTree.h"
#include "KaStaticRxObject.h"
#include "KaDbDxfRawEntity.h"
#include "KaDbDxfRawObject.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbXlateFilerImpl.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbRegAppTable.h"
#include "KaDbLayerTable.h"
#include "KaMemoryDwgFiler.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbObjectIterator.h"
#include "KaDxfCarriedGroups.h"
#include "KaDxfItems.h"
#include "KaDxfTestCore.h"
#include "KaDwgTestCore.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace
{
// FOOOBJECT 50 (a class the system does not know) names the layer WALL (41), owns the object FOOCHILD 53 and an
// extension dictionary 51 with an xrecord; its extended data names the layer too. FOOENT 60 is an entity of
// an unknown class naming the layer.
const std::string kDrawing = kaDxfItems(
    "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;"
    "0|SECTION;2|TABLES;"
    "0|TABLE;2|APPID;5|9;330|0;100|AcDbSymbolTable;70|1;"
    "0|APPID;5|12;330|9;100|AcDbSymbolTableRecord;100|AcDbRegAppTableRecord;2|ACAD;70|0;"
    "0|APPID;5|42;330|9;100|AcDbSymbolTableRecord;100|AcDbRegAppTableRecord;2|FOOAPP;70|0;0|ENDTAB;"
    "0|TABLE;2|LAYER;5|2;330|0;100|AcDbSymbolTable;70|2;"
    "0|LAYER;5|10;330|2;100|AcDbSymbolTableRecord;100|AcDbLayerTableRecord;2|0;70|0;62|7;6|CONTINUOUS;"
    "0|LAYER;5|41;330|2;100|AcDbSymbolTableRecord;100|AcDbLayerTableRecord;2|WALL;70|0;62|1;6|CONTINUOUS;"
    "0|ENDTAB;0|ENDSEC;"
    "0|SECTION;2|ENTITIES;"
    "0|FOOENT;5|60;330|1F;100|AcDbEntity;8|0;100|FooEntity;1|hello;340|41;40|1.5;"
    "0|ENDSEC;0|SECTION;2|OBJECTS;"
    "0|DICTIONARY;5|C;330|0;100|AcDbDictionary;3|FOO;350|50;"
    "0|FOOOBJECT;5|50;102|{ACAD_XDICTIONARY;360|51;102|};330|C;100|FooData;90|7;1|payload;40|2.5;340|41;"
    "360|53;320|ABC;1001|FOOAPP;1005|41;1070|3;"
    "0|DICTIONARY;5|51;330|50;100|AcDbDictionary;3|NOTE;350|52;"
    "0|XRECORD;5|52;330|51;100|AcDbXrecord;1|kept with its owner;"
    "0|FOOCHILD;5|53;330|50;100|FooChild;40|4.25;"
    "0|ENDSEC;0|EOF");

std::string hexOf(const KaDbObjectId& id)
{
  return KaDxfCarriedGroups::handleText(id);
}

// The texts of the groups with the code, in order.
std::vector<std::string> textsOf(const KaDxfGroupList& groups, int code)
{
  std::vector<std::string> out;
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  while (c.next(g))
    if (g.code == code)
      out.emplace_back(g.text);
  return out;
}

double realOf(const KaDxfGroupList& groups, int code)
{
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  while (c.next(g))
    if (g.code == code)
      return g.real;
  return -1.0;
}

// The groups of an object of a file, from its name to the next object.
std::string objectOfFile(const std::string& file, const std::string& handle)
{
  const std::size_t at = file.find("\n  5\n" + handle + "\n");
  if (at == std::string::npos)
    return std::string();
  const std::size_t from = file.rfind("\n  0\n", at);
  return file.substr(from, file.find("\n  0\n", at) - from);
}
} // namespace

class KeptAsReadCopy : public KaDxfTestCore
{
protected:
  void SetUp() override
  {
    KaDxfTestCore::SetUp();
    m_pSource = readBytes(kDrawing);
    m_widget = m_pSource->getKaDbObjectId(KaDbHandle(0x50), false);
    m_layer = m_pSource->getKaDbObjectId(KaDbHandle(0x41), false);
    ASSERT_FALSE(rawOf(m_widget).isNull());
  }
  void TearDown() override
  {
    m_pSource.release();
    KaDxfTestCore::TearDown();
  }
  // Open for read while the pointer lives.
  static KaSmartPtr<KaDbDxfRawObject> rawOf(const KaDbObjectId& id)
  {
    KaDbObjectPtr p = id.isNull() ? KaDbObjectPtr() : id.openObject(KaDb::kForRead);
    return KaSmartPtr<KaDbDxfRawObject>(dynamic_cast<KaDbDxfRawObject*>(p.get()));
  }
  // A dictionary of the root dictionary's to copy into.
  static KaDbObjectId holder(KaDbDatabase* pDb)
  {
    KaDbDictionaryPtr pRoot = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
    KaDbDictionaryPtr pHolder = KaDbDictionary::createObject();
    return pRoot->setAt(KaString(L"HOLDER"), pHolder.get());
  }
  // A drawing of nothing but what a load makes.
  KaDbDatabasePtr emptyDrawing()
  {
    return readBytes(kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;0|ENDSEC;0|SECTION;2|OBJECTS;"
                                "0|DICTIONARY;5|C;330|0;100|AcDbDictionary;0|ENDSEC;0|EOF"));
  }
  static KaDbObjectId cloneOf(KaDbIdMapping& mapping, const KaDbObjectId& source)
  {
    KaDbIdPair pair(source, KaDbObjectId(), false, false, false);
    return mapping.compute(pair) && pair.isCloned() ? pair.value() : KaDbObjectId();
  }
  // The copy's groups hold the original's, its references as the map translated them.
  void expectCopied(const KaDbObjectId& copy, KaDbIdMapping& mapping, const KaDbObjectId& layer, bool deep)
  {
    KaSmartPtr<KaDbDxfRawObject> pCopy = rawOf(copy);
    ASSERT_FALSE(pCopy.isNull());
    const KaDxfGroupList& groups = pCopy->groups();
    EXPECT_EQ(pCopy->dxfName(), "FOOOBJECT");
    EXPECT_EQ(groups.firstText(1), "payload");
    EXPECT_EQ(groups.firstText(100), "FooData");
    EXPECT_EQ(realOf(groups, 40), 2.5);
    EXPECT_EQ(groups.firstText(320), "ABC"); // a handle kept as it is
    EXPECT_EQ(groups.firstText(1001), "FOOAPP");
    EXPECT_EQ(textsOf(groups, 340), std::vector<std::string>{hexOf(layer)});
    EXPECT_EQ(textsOf(groups, 1005), std::vector<std::string>{hexOf(layer)});
    // What it owns was copied with it and is owned by the copy.
    const KaDbObjectId child = cloneOf(mapping, m_pSource->getKaDbObjectId(KaDbHandle(0x53), false));
    const KaDbObjectId xdict = cloneOf(mapping, m_pSource->getKaDbObjectId(KaDbHandle(0x51), false));
    ASSERT_FALSE(child.isNull());
    ASSERT_FALSE(xdict.isNull());
    EXPECT_EQ(textsOf(groups, 360), (std::vector<std::string>{hexOf(xdict), hexOf(child)}));
    KaSmartPtr<KaDbDxfRawObject> pChild = rawOf(child);
    ASSERT_FALSE(pChild.isNull());
    EXPECT_EQ(pChild->ownerId(), copy);
    EXPECT_EQ(realOf(pChild->groups(), 40), 4.25);
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(xdict.safeOpenObject().get());
    EXPECT_EQ(pDict->ownerId(), copy);
    // A deep clone copies what the dictionary holds; a wblock copies only what is owned hard.
    if (deep)
      EXPECT_FALSE(pDict->getAt(KaString(L"NOTE")).isNull());
  }

  KaDbDatabasePtr m_pSource;
  KaDbObjectId m_widget, m_layer;
};

TEST_F(KeptAsReadCopy, DeepCloneCarriesEveryGroupAndTranslatesWhatItOwns)
{
  // Copied into another dictionary: into its own it would merge with itself by name.
  const KaDbObjectId root = holder(m_pSource.get());
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  KaDbObjectIdArray ids;
  ids.append(m_widget);
  m_pSource->deepCloneObjects(ids, root, *pMapping);
  const KaDbObjectId copy = cloneOf(*pMapping, m_widget);
  ASSERT_FALSE(copy.isNull());
  // The layer was not copied: the copy names the original's.
  expectCopied(copy, *pMapping, m_layer, true);
  EXPECT_EQ(KaDbDictionary::cast(root.safeOpenObject().get())->getAt(KaString(L"FOO")), copy);
  // Written to DXF and read back: the copy is there with its groups, naming its own owner and what it owns.
  const std::string file = writeBytes(m_pSource.get(), KaDb::kDxf, KaDb::kDHL_2018);
  const std::string written = objectOfFile(file, hexOf(copy));
  ASSERT_FALSE(written.empty()) << file;
  for (const std::string& item : {std::string("0|FOOOBJECT;"), "330|" + hexOf(root) + ";100|FooData;",
                                  std::string("1|payload;"), std::string("340|41;"),
                                  std::string("320|ABC;1001|FOOAPP;1005|41;")})
    EXPECT_TRUE(kaContains(written + "\n", kaDxfItems(item))) << item << "\n" << written;
  EXPECT_FALSE(kaContains(written, kaDxfItems("360|53;"))) << written;
  KaDbDatabasePtr pBack = readBytes(file);
  KaSmartPtr<KaDbDxfRawObject> pBackCopy = rawOf(pBack->getKaDbObjectId(copy.getHandle(), false));
  ASSERT_FALSE(pBackCopy.isNull());
  EXPECT_EQ(pBackCopy->groups().firstText(1), "payload");
  EXPECT_EQ(pBackCopy->ownerId(), pBack->getKaDbObjectId(root.getHandle(), false));
  EXPECT_EQ(textsOf(pBackCopy->groups(), 360), textsOf(rawOf(copy)->groups(), 360));
}

TEST_F(KeptAsReadCopy, WblockCloneCarriesEveryGroupIntoAnotherDrawing)
{
  KaDbDatabasePtr pDest = emptyDrawing();
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  KaDbObjectIdArray ids;
  ids.append(m_widget);
  pDest->wblockCloneObjects(ids, pDest->getNamedObjectsDictionaryId(), *pMapping, KaDb::kDrcIgnore);
  const KaDbObjectId copy = cloneOf(*pMapping, m_widget);
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy.database(), pDest.get());
  // The layer it points at came with it: the copy names the new drawing's.
  const KaDbObjectId layer = cloneOf(*pMapping, m_layer);
  ASSERT_FALSE(layer.isNull());
  EXPECT_EQ(layer.database(), pDest.get());
  EXPECT_EQ(KaDbLayerTableRecord::cast(layer.safeOpenObject().get())->getName(), KaString(L"WALL"));
  expectCopied(copy, *pMapping, layer, false);
  EXPECT_EQ(KaDbDictionary::cast(pDest->getNamedObjectsDictionaryId().safeOpenObject().get())->getAt(KaString(L"FOO")),
            copy);
  const std::string file = writeBytes(pDest.get(), KaDb::kDxf, KaDb::kDHL_2018);
  const std::string written = objectOfFile(file, hexOf(copy));
  ASSERT_FALSE(written.empty()) << file;
  EXPECT_TRUE(kaContains(written, kaDxfItems("330|" + hexOf(pDest->getNamedObjectsDictionaryId()) + ";100|FooData;")))
      << written;
  EXPECT_TRUE(kaContains(written, kaDxfItems("340|" + hexOf(layer) + ";"))) << written;
  KaDbDatabasePtr pBack = readBytes(file);
  KaSmartPtr<KaDbDxfRawObject> pBackCopy = rawOf(pBack->getKaDbObjectId(copy.getHandle(), false));
  ASSERT_FALSE(pBackCopy.isNull());
  EXPECT_EQ(textsOf(pBackCopy->groups(), 340), std::vector<std::string>{hexOf(layer)});
}

// An entity of an unknown class keeps its common part in the entity base; the groups it carries translate
// too.
TEST_F(KeptAsReadCopy, EntityCarriedGroupsNameTheCopiesOfWhatTheyName)
{
  const KaDbObjectId entity = m_pSource->getKaDbObjectId(KaDbHandle(0x60), false);
  ASSERT_NE(dynamic_cast<KaDbDxfRawEntity*>(entity.safeOpenObject().get()), nullptr);
  KaDbDatabasePtr pDest = emptyDrawing();
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  KaDbObjectIdArray ids;
  ids.append(entity);
  pDest->wblockCloneObjects(ids, pDest->getModelSpaceId(), *pMapping, KaDb::kDrcIgnore);
  const KaDbObjectId copy = cloneOf(*pMapping, entity);
  const KaDbObjectId layer = cloneOf(*pMapping, m_layer);
  ASSERT_FALSE(copy.isNull());
  ASSERT_FALSE(layer.isNull());
  ASSERT_NE(hexOf(layer), "41");
  KaDbObjectPtr pCopy = copy.safeOpenObject();
  auto* pEntity = dynamic_cast<KaDbDxfRawEntity*>(pCopy.get());
  ASSERT_NE(pEntity, nullptr);
  const KaSmartPtr<KaDbDxfRawObject> pGroups = pEntity->carried(KaDb::kDHL_2018);
  EXPECT_EQ(textsOf(pGroups->groups(), 340), std::vector<std::string>{hexOf(layer)});
  EXPECT_EQ(pGroups->groups().firstText(1), "hello");
  EXPECT_EQ(realOf(pGroups->groups(), 40), 1.5);
  const std::string file = writeBytes(pDest.get(), KaDb::kDxf, KaDb::kDHL_2018);
  const std::string written = objectOfFile(file, hexOf(copy));
  EXPECT_TRUE(kaContains(written, kaDxfItems("100|FooEntity;1|hello;340|" + hexOf(layer) + ";"))) << written;
}

// A copy made by clone() or copyFrom carries the groups as well.
TEST_F(KeptAsReadCopy, CloneAndCopyFromCarryEveryGroup)
{
  KaDbObjectPtr pOriginal = m_widget.safeOpenObject();
  KaRxObjectPtr pAny = pOriginal->clone();
  auto* pCopy = dynamic_cast<KaDbDxfRawObject*>(pAny.get());
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(pCopy->groups().count(), rawOf(m_widget)->groups().count());
  EXPECT_EQ(pCopy->groups().firstText(1), "payload");
  EXPECT_EQ(textsOf(pCopy->groups(), 340), std::vector<std::string>{"41"});
  KaDbObjectPtr pInto = KaDbObject::cast(pOriginal->isA()->create().get());
  pInto->copyFrom(pOriginal.get());
  auto* pFilled = dynamic_cast<KaDbDxfRawObject*>(pInto.get());
  ASSERT_NE(pFilled, nullptr);
  EXPECT_EQ(pFilled->groups().firstText(1), "payload");
  EXPECT_EQ(textsOf(pFilled->groups(), 360), textsOf(rawOf(m_widget)->groups(), 360));
}

// ---- Objects of DWG files kept as their data ----

namespace
{
// What a DWG object's data says: its handle, its data up to its handle stream (as bits) and the handles it names.
struct Parsed
{
  KaUInt64 own = 0;
  std::string data;
  std::vector<KaUInt64> named;
};

Parsed parse(const KaDbDwgRawObject& raw)
{
  Parsed p;
  const KaBitBinaryData& bits = raw.bits();
  KaStaticRxObject<KaDwgStream> s;
  s.openR(bits.getPtr(), bits.bitSize());
  KaUInt8 header = 0;
  p.own = static_cast<KaUInt64>(s.rdHandleParts(header));
  const bool sized = raw.version() >= KaDb::kDHL_2000 && raw.version() < KaDb::kDHL_2010;
  const KaUInt64 offset = KaDwgFileFiler::objectTypeBits(raw.version(), raw.type()) + (sized ? 32 : 0);
  const KaUInt64 handles = raw.handleStart() - offset;
  while (s.tell() < handles)
    p.data += s.rdBool() ? '1' : '0';
  while (bits.bitSize() - s.tell() >= 8)
  {
    const KaUInt64 h = static_cast<KaUInt64>(s.rdHandleParts(header));
    p.named.push_back(KaDwgFileFiler::resolve(header, h, p.own));
  }
  return p;
}

KaUInt64 h(const KaDbObjectId& id)
{
  return id.isNull() ? 0 : static_cast<KaUInt64>(id.getHandle());
}
} // namespace

// Objects of DWG files are kept as their data where their classes are not there: read without the entity module
// (a folder of the file module alone), the corpus drawings keep their styles so.
class KeptAsDwgDataCopy : public KaDwgTestCore
{
protected:
  void SetUp() override
  {
    KaDwgTestCore::SetUp();
    m_folder = std::filesystem::temp_directory_path() / ("kept-as-data-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
    for (const char* name : {"XV_DbIO.so", "WorkerPool.so"})
    {
      const std::filesystem::path from = std::filesystem::path(KA_PROGRAM_FOLDER) / name;
      if (std::filesystem::exists(from) && !std::filesystem::exists(m_folder / name))
        std::filesystem::create_symlink(from, m_folder / name);
    }
    karxSetModuleFolder(KaString(m_folder.c_str()));
  }
  void TearDown() override
  {
    m_pSource.release();
    KaDwgTestCore::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  // The drawing and the first object of it kept as its data that a dictionary owns; false when there is none.
  bool load(const char* name)
  {
    m_pSource.release();
    m_object = KaDbObjectId();
    const std::filesystem::path path = std::filesystem::path(KA_CORPUS) / "dwg" / name;
    if (!std::filesystem::exists(path))
      return false;
    m_pSource = readBytes(kaReadFile(path));
    for (KaHandleTreeIterator it(KaDbDatabaseFiling(m_pSource.get()).handleTree()); !it.done(); it.step())
    {
      const KaSmartPtr<KaDbDwgRawObject> pRaw = dwgOf(KaDbObjectId(it.getCurrentObjectId()));
      if (!pRaw.isNull() && !pRaw->isEntity() && !KaDbDictionary::cast(pRaw->ownerId().openObject().get()).isNull())
      {
        m_object = pRaw->objectId();
        return true;
      }
    }
    return false;
  }
  // A drawing of the corpus to copy into; null when the corpus lacks it.
  KaDbDatabasePtr corpusDrawing(const char* name)
  {
    const std::filesystem::path path = std::filesystem::path(KA_CORPUS) / "dwg" / name;
    return std::filesystem::exists(path) ? readBytes(kaReadFile(path)) : KaDbDatabasePtr();
  }
  static KaSmartPtr<KaDbDwgRawObject> dwgOf(const KaDbObjectId& id)
  {
    KaDbObjectPtr p = id.isNull() ? KaDbObjectPtr() : id.openObject(KaDb::kForRead);
    return KaSmartPtr<KaDbDwgRawObject>(dynamic_cast<KaDbDwgRawObject*>(p.get()));
  }
  static KaDbObjectId cloneOf(KaDbIdMapping& mapping, const KaDbObjectId& source)
  {
    KaDbIdPair pair(source, KaDbObjectId(), false, false, false);
    return mapping.compute(pair) && pair.isCloned() ? pair.value() : KaDbObjectId();
  }

  std::filesystem::path m_folder;
  KaDbDatabasePtr m_pSource;
  KaDbObjectId m_object;
};

TEST_F(KeptAsDwgDataCopy, DeepCloneCarriesTheDataNamingItsOwnHandleOwnerAndCopies)
{
  // The size before the handles of R13 and R14 follows the extended data; 2000 to 2009 give it ahead; 2010 on
  // give the handles' size instead.
  int loaded = 0;
  for (const char* name : {"example_r14.dwg", "2000_Arc.dwg", "2007_Arc.dwg", "2018_Arc.dwg"})
  {
    SCOPED_TRACE(name);
    if (!load(name))
      continue;
    ++loaded;
    KaDbObjectId holder;
    {
      KaDbDictionaryPtr pRoot =
          KaDbDictionary::cast(m_pSource->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
      KaDbDictionaryPtr pHolder = KaDbDictionary::createObject();
      holder = pRoot->setAt(KaString(L"HOLDER"), pHolder.get());
    }
    KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    KaDbObjectIdArray ids;
    ids.append(m_object);
    m_pSource->deepCloneObjects(ids, holder, *pMapping);
    const KaDbObjectId copy = cloneOf(*pMapping, m_object);
    ASSERT_FALSE(copy.isNull());
    KaSmartPtr<KaDbDwgRawObject> pCopy = dwgOf(copy);
    ASSERT_FALSE(pCopy.isNull());
    EXPECT_TRUE(pCopy->isCopy());
    EXPECT_EQ(pCopy->dxfName(), dwgOf(m_object)->dxfName());
    EXPECT_EQ(pCopy->ownerId(), holder);
    const Parsed original = parse(*dwgOf(m_object));
    const Parsed copied = parse(*pCopy);
    EXPECT_EQ(copied.own, h(copy));
    // Before 2000 the data holds its size, which a handle of another length changes.
    if (pCopy->version() >= KaDb::kDHL_2000)
      EXPECT_EQ(copied.data, original.data);
    ASSERT_EQ(copied.named.size(), original.named.size());
    ASSERT_FALSE(copied.named.empty());
    EXPECT_EQ(copied.named[0], h(holder));
    for (std::size_t i = 1; i < original.named.size(); ++i)
    {
      // What the copy made copies of (its extension dictionary, what it owns) it names by the copies.
      const KaDbObjectId named = original.named[i] ? m_pSource->getKaDbObjectId(KaDbHandle(original.named[i]), false)
                                                   : KaDbObjectId();
      const KaDbObjectId cloned = named.isNull() ? KaDbObjectId() : cloneOf(*pMapping, named);
      EXPECT_EQ(copied.named[i], cloned.isNull() ? original.named[i] : h(cloned)) << i;
    }
    // Written to a DWG of its version and read back: the copy is there with its data.
    KaDbDatabasePtr pBack = readBytes(writeBytes(m_pSource.get(), KaDb::kDwg, pCopy->version()));
    KaSmartPtr<KaDbDwgRawObject> pBackCopy = dwgOf(pBack->getKaDbObjectId(copy.getHandle(), false));
    ASSERT_FALSE(pBackCopy.isNull());
    EXPECT_EQ(pBackCopy->dxfName(), pCopy->dxfName());
    const Parsed back = parse(*pBackCopy);
    EXPECT_EQ(back.own, h(copy));
    EXPECT_EQ(back.data, copied.data);
    EXPECT_EQ(back.named, copied.named);
  }
  if (loaded == 0)
    GTEST_SKIP() << "no corpus drawing with an object kept as its data";
}

TEST_F(KeptAsDwgDataCopy, WblockCloneNamesWhatTheOtherDrawingHolds)
{
  if (!load("2000_Arc.dwg"))
    GTEST_SKIP() << "no corpus drawing with an object kept as its data";
  KaDbDatabasePtr pDest = corpusDrawing("2000_Line.dwg");
  if (pDest.isNull())
    GTEST_SKIP() << "no 2000_Line.dwg in the corpus";
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  KaDbObjectIdArray ids;
  ids.append(m_object);
  pDest->wblockCloneObjects(ids, pDest->getNamedObjectsDictionaryId(), *pMapping, KaDb::kDrcIgnore);
  const KaDbObjectId copy = cloneOf(*pMapping, m_object);
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy.database(), pDest.get());
  KaSmartPtr<KaDbDwgRawObject> pCopy = dwgOf(copy);
  ASSERT_FALSE(pCopy.isNull());
  const Parsed original = parse(*dwgOf(m_object));
  const Parsed copied = parse(*pCopy);
  EXPECT_EQ(copied.own, h(copy));
  ASSERT_EQ(copied.named.size(), original.named.size());
  EXPECT_EQ(copied.named[0], h(pCopy->ownerId()));
  // Every handle it names is the other drawing's: of a copy, of an object it had, or none.
  for (std::size_t i = 1; i < copied.named.size(); ++i)
  {
    if (copied.named[i] == 0)
      continue;
    const KaDbObjectId named = pDest->getKaDbObjectId(KaDbHandle(copied.named[i]), false);
    EXPECT_FALSE(named.isNull()) << i;
  }
}

// An entity kept as its data is placed as its owner holds it when written: the space marker, the owner that
// leads its handles in a block, and (up to 2000) its neighbours in the block's list; the data before the
// handles keeps its length. Placed back as it was, it gives the bits read.
TEST_F(KeptAsDwgDataCopy, AnEntityKeptAsDataTakesTheSpaceAndLinksOfItsOwner)
{
  int loaded = 0;
  for (const char* name : {"example_r14.dwg", "2000_Arc.dwg", "2007_Arc.dwg", "2018_Arc.dwg"})
  {
    SCOPED_TRACE(name);
    const std::filesystem::path path = std::filesystem::path(KA_CORPUS) / "dwg" / name;
    if (!std::filesystem::exists(path))
      continue;
    m_pSource = readBytes(kaReadFile(path));
    KaSmartPtr<KaDbDwgRawObject> pArc;
    for (KaHandleTreeIterator it(KaDbDatabaseFiling(m_pSource.get()).handleTree()); !it.done() && pArc.isNull(); it.step())
    {
      KaSmartPtr<KaDbDwgRawObject> pRaw = dwgOf(KaDbObjectId(it.getCurrentObjectId()));
      if (!pRaw.isNull() && pRaw->isEntity() && pRaw->ownerId() == m_pSource->getModelSpaceId())
        pArc = pRaw;
    }
    if (pArc.isNull())
      continue;
    ++loaded;
    const bool linked = pArc->version() <= KaDb::kDHL_2000;
    KaBitBinaryData same;
    const KaUInt64 own = static_cast<KaUInt64>(pArc->objectId().getHandle());
    const std::pair<KaUInt64, KaUInt64> adjacent{own - 1, own + 1};
    const Parsed original = parse(*pArc);
    // Where it stands already: nothing to do.
    EXPECT_FALSE(pArc->placedBits(2, 0, nullptr, same));
    // Into a block: mode 0, the block first among its handles, its neighbours there.
    const std::pair<KaUInt64, KaUInt64> links{0x7001, 0};
    KaBitBinaryData inBlock;
    ASSERT_TRUE(pArc->placedBits(0, 0x7000, &links, inBlock));
    KaSmartPtr<KaDbDwgRawObject> pMoved = KaDbDwgRawObject::create(pArc->version(), pArc->type(), pArc->dxfName(),
                                                                   pArc->className(), true, inBlock, pArc->handleStart());
    const Parsed moved = parse(*pMoved);
    EXPECT_EQ(moved.own, original.own);
    EXPECT_EQ(moved.data.size(), original.data.size());
    ASSERT_FALSE(moved.named.empty());
    EXPECT_EQ(moved.named[0], 0x7000u);
    if (linked)
    {
      // The links follow the dictionary (R13, R14: the layer and linetype too).
      ASSERT_GE(moved.named.size(), 3u);
      const std::vector<KaUInt64> neighbours{0x7001, 0};
      EXPECT_NE(std::search(moved.named.begin(), moved.named.end(), neighbours.begin(), neighbours.end()), moved.named.end());
    }
    else
      EXPECT_EQ(moved.named.size(), original.named.size() + 1);
    EXPECT_FALSE(pMoved->placedBits(0, 0x7000, &links, same));
    // And back to model space with its old neighbours: the bits it was read with, but for links it gave in full
    // where the file let them be assumed.
    KaBitBinaryData back;
    ASSERT_TRUE(pMoved->placedBits(2, 0, linked ? &adjacent : nullptr, back));
    KaSmartPtr<KaDbDwgRawObject> pBack = KaDbDwgRawObject::create(pArc->version(), pArc->type(), pArc->dxfName(),
                                                                  pArc->className(), true, back, pArc->handleStart());
    const Parsed again = parse(*pBack);
    EXPECT_GE(again.named.size(), original.named.size());
    EXPECT_EQ(again.data.size(), original.data.size());
    EXPECT_FALSE(pBack->placedBits(2, 0, linked ? &adjacent : nullptr, same));
    if (!linked)
      EXPECT_EQ(again.named, original.named);
    // An object (not an entity) is never placed.
    KaSmartPtr<KaDbDwgRawObject> pObject = KaDbDwgRawObject::create(pArc->version(), pArc->type(), pArc->dxfName(),
                                                                    pArc->className(), false, pArc->bits(), pArc->handleStart());
    EXPECT_FALSE(pObject->placedBits(0, 0x7000, nullptr, same));
  }
  if (loaded == 0)
    GTEST_SKIP() << "no corpus drawing with an entity kept as its data";
}

// The handles among an object's extended-data items (1003 a layer, 1005 any object) are translated as a built
// object's are when it is copied into another drawing: the layer comes along and is named by its copy; what
// did not come is named no more. Made from a corpus object kept as its data, with such a block ahead of its
// own data.
TEST_F(KeptAsDwgDataCopy, ExtendedDataHandlesNameWhatTheOtherDrawingHolds)
{
  if (!load("2000_Arc.dwg"))
    GTEST_SKIP() << "no corpus drawing with an object kept as its data";
  const std::filesystem::path other = std::filesystem::path(KA_CORPUS) / "dwg" / "2000_Line.dwg";
  if (!std::filesystem::exists(other))
    GTEST_SKIP() << "no " << other;
  KaSmartPtr<KaDbDwgRawObject> pRaw = dwgOf(m_object);
  KaDbObjectId layer;
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pSource->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(L"NAMED_IN_XDATA"));
    layer = pTable->add(pLayer.get());
  }
  const KaDbObjectId app = KaDbRegAppTable::cast(m_pSource->getRegAppTableId().safeOpenObject().get())->getAt(L"ACAD");
  ASSERT_FALSE(app.isNull());
  // The object's data with the block first: the layer, then the object itself.
  const KaBitBinaryData& bits = pRaw->bits();
  KaStaticRxObject<KaDwgStream> in;
  in.openR(bits.getPtr(), bits.bitSize());
  KaUInt8 header = 0;
  const KaUInt64 own = static_cast<KaUInt64>(in.rdHandleParts(header));
  const KaUInt64 afterOwn = in.tell();
  KaBinaryData bytes;
  KaStaticRxObject<KaDwgStream> out;
  out.openW(&bytes);
  out.wrHandleParts(0, KaDbHandle(own));
  out.wrInt16(18);
  out.wrHandleParts(5, app.getHandle());
  for (const auto& [code, handle] : {std::pair<KaUInt8, KaUInt64>{3, h(layer)}, {5, own}})
  {
    out.wrUInt8(code);
    for (int shift = 56; shift >= 0; shift -= 8)
      out.wrUInt8(static_cast<KaUInt8>(handle >> shift));
  }
  const KaUInt64 added = out.bitPosition() - afterOwn;
  in.seek(static_cast<KaInt64>(afterOwn), KaDb::kSeekFromStart);
  KaBitBinaryData rest;
  in.rdEndBits(rest);
  out.wrEndBits(rest);
  const KaUInt64 total = out.bitPosition();
  out.close();
  KaBitBinaryData withXData;
  withXData.setBitSize(total);
  std::copy(bytes.asArrayPtr(), bytes.asArrayPtr() + withXData.length(), withXData.asArrayPtr());
  // Into the drawing as the file module's class (this program's copy of the class is not registered): its
  // data comes through a copy filer, read once the object has its handle.
  KaSmartPtr<KaDbDwgRawObject> pMade = KaDbDwgRawObject::create(pRaw->version(), pRaw->type(), pRaw->dxfName(),
                                                                pRaw->className(), false, withXData, pRaw->handleStart() + added);
  KaMemoryDwgFiler data;
  data.setVersion(pRaw->version());
  pMade->dwgOutFields(&data);
  KaRxClass* pClass = pRaw->isA();
  ASSERT_NE(pClass, nullptr);
  KaDbObjectPtr pObject = KaDbObject::cast(pClass->create().get());
  ASSERT_FALSE(pObject.isNull());
  const KaDbObjectId holder = pRaw->ownerId();
  const KaDbObjectId made =
      KaDbDictionary::cast(holder.safeOpenObject(KaDb::kForWrite).get())->setAt(KaString(L"WITH_XDATA"), pObject.get());
  data.rewind();
  data.setDatabase(m_pSource.get());
  ASSERT_EQ(pObject->dwgInFields(&data), eOk);
  pObject->setOwnerId(holder);
  pObject.release();
  // The handles of the two items.
  auto itemsOf = [](const KaDbDwgRawObject& raw) {
    const KaBitBinaryData& b = raw.bits();
    KaStaticRxObject<KaDwgStream> s;
    s.openR(b.getPtr(), b.bitSize());
    KaUInt8 code = 0;
    s.rdHandleParts(code);
    EXPECT_EQ(s.rdInt16(), 18);
    s.rdHandleParts(code);
    std::vector<KaUInt64> handles;
    for (int item = 0; item < 2; ++item)
    {
      s.rdUInt8();
      KaUInt64 value = 0;
      for (int i = 0; i < 8; ++i)
        value = (value << 8) | s.rdUInt8();
      handles.push_back(value);
    }
    return handles;
  };
  KaSmartPtr<KaDbDwgRawObject> pMadeIn = dwgOf(made);
  ASSERT_FALSE(pMadeIn.isNull());
  EXPECT_EQ(itemsOf(*pMadeIn), (std::vector<KaUInt64>{h(layer), own}));
  KaDbDatabasePtr pDest = readBytes(kaReadFile(other));
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  KaDbObjectIdArray ids;
  ids.append(made);
  pDest->wblockCloneObjects(ids, pDest->getNamedObjectsDictionaryId(), *pMapping, KaDb::kDrcIgnore);
  const KaDbObjectId copy = cloneOf(*pMapping, made);
  const KaDbObjectId layerCopy = cloneOf(*pMapping, layer);
  ASSERT_FALSE(copy.isNull());
  ASSERT_FALSE(layerCopy.isNull());
  EXPECT_EQ(layerCopy.database(), pDest.get());
  KaSmartPtr<KaDbDwgRawObject> pCopy = dwgOf(copy);
  ASSERT_FALSE(pCopy.isNull());
  EXPECT_EQ(itemsOf(*pCopy), (std::vector<KaUInt64>{h(layerCopy), 0}));
  // Written to a file and read back alike.
  KaDbDatabasePtr pBack = readBytes(writeBytes(pDest.get(), KaDb::kDwg, pRaw->version()));
  KaSmartPtr<KaDbDwgRawObject> pBackCopy = dwgOf(pBack->getKaDbObjectId(copy.getHandle(), false));
  ASSERT_FALSE(pBackCopy.isNull());
  EXPECT_EQ(itemsOf(*pBackCopy), (std::vector<KaUInt64>{h(layerCopy), 0}));
  pBackCopy.release();
  pCopy.release();
  pMadeIn.release();
  // A translation told to keep extended data as it is (as a block's references are after an insert) keeps these
  // handles too; told to translate it, they follow the mapping. A copy made a block in its drawing maps the layer
  // onto another.
  KaDbObjectId ontoLayer;
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pSource->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(L"MAPPED_ONTO"));
    ontoLayer = pTable->add(pLayer.get());
  }
  for (const bool translate : {false, true})
  {
    SCOPED_TRACE(translate);
    KaSmartPtr<KaDbIdMappingImpl> pSame = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    pSame->setOrigDb(m_pSource.get());
    pSame->setDestDb(m_pSource.get());
    pSame->setDeepCloneContext(KaDb::kDcBlock);
    pSame->assign(KaDbIdPair(layer, ontoLayer, true));
    KaStaticRxObject<KaDbXlateFilerImpl> filer(pSame.get());
    filer.setTranslateOnlyInFluxObjects(false);
    filer.setTranslateXData(translate);
    {
      KaDbObjectPtr pWrite = made.safeOpenObject(KaDb::kForWrite);
      filer.translateObjectIds(pWrite.get());
    }
    EXPECT_EQ(itemsOf(*dwgOf(made)), (std::vector<KaUInt64>{translate ? h(ontoLayer) : h(layer), own}));
  }
}

// An entity kept as its data is written with the links its block's list gives it now (up to 2000): an
// entity added after it is reached from it, and the list read back holds both in their order.
TEST_F(KeptAsDwgDataCopy, AnEntityKeptAsDataLinksToTheEntitiesItsBlockHoldsNow)
{
  const std::filesystem::path path = std::filesystem::path(KA_CORPUS) / "dwg" / "2000_Arc.dwg";
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "no " << path;
  m_pSource = readBytes(kaReadFile(path));
  auto listOf = [](const KaDbObjectId& block) {
    std::vector<KaUInt64> handles;
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
    for (KaDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step())
      handles.push_back(h(it->objectId()));
    return handles;
  };
  const std::vector<KaUInt64> before = listOf(m_pSource->getModelSpaceId());
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(dwgOf(m_pSource->getKaDbObjectId(KaDbHandle(before.back()), false)).isNull());
  // An insert of a new empty block after the last entity, which is kept as its data.
  KaDbObjectId insert;
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pSource->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"ADDED"));
    const KaDbObjectId block = pTable->add(pBlock.get());
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setBlockTableRecord(block);
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(m_pSource->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    insert = pModel->appendKaDbEntity(pInsert.get());
  }
  std::vector<KaUInt64> expected = before;
  expected.push_back(h(insert));
  ASSERT_EQ(listOf(m_pSource->getModelSpaceId()), expected);
  KaDbDatabasePtr pBack = readBytes(writeBytes(m_pSource.get(), KaDb::kDwg, KaDb::kDHL_2000));
  EXPECT_EQ(listOf(pBack->getModelSpaceId()), expected);
  // The last one kept as data names the insert as its next.
  KaSmartPtr<KaDbDwgRawObject> pLast = dwgOf(pBack->getKaDbObjectId(KaDbHandle(before.back()), false));
  ASSERT_FALSE(pLast.isNull());
  const std::pair<KaUInt64, KaUInt64> links{before.size() > 1 ? before[before.size() - 2] : 0, h(insert)};
  KaBitBinaryData unused;
  EXPECT_FALSE(pLast->placedBits(2, 0, &links, unused));
}

namespace
{
// The entities of a block's list, each as the DXF name of the data it is kept as (empty for one built), and
// whether each names the block as its owner.
std::vector<std::string> keptIn(const KaDbObjectId& block, bool& owned)
{
  std::vector<std::string> names;
  owned = true;
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
  for (KaDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step())
  {
    KaDbObjectPtr pEntity = it->objectId().safeOpenObject();
    auto* pRaw = dynamic_cast<KaDbDwgRawObject*>(pEntity.get());
    names.push_back(pRaw && pRaw->isEntity() ? pRaw->dxfName() : std::string());
    owned = owned && pEntity->ownerId() == block;
  }
  return names;
}

// The kinds of a block's entities, each of which must be kept as its data (a drawing read without the module).
void allKept(const KaDbObjectId& block, std::vector<std::string>& kinds)
{
  bool owned = false;
  kinds = keptIn(block, owned);
  ASSERT_FALSE(kinds.empty());
  for (const std::string& kind : kinds)
    ASSERT_FALSE(kind.empty()) << "an entity built, not kept as its data";
}

// What LibreDWG reads of the entities of the type in a DWG file: "handle mode owner" a line, the owner for mode 0
// (a block) only; empty where it is not there or does not read the file.
std::string judgedEntities(const std::filesystem::path& folder, const std::string& dwg, const std::string& type)
{
  const std::string judge = std::string(KA_CORPUS) + "/../judges/libredwg/bin/dwgread";
  if (!std::filesystem::exists(judge))
    return std::string();
  const std::filesystem::path file = folder / "judged.dwg";
  std::ofstream(file, std::ios::binary).write(dwg.data(), static_cast<std::streamsize>(dwg.size()));
  const std::string json = (folder / "judged.json").string();
  return KaDxfTestCore::runCommand(
      judge + " -O JSON -o " + json + " " + file.string() +
      " >/dev/null 2>&1 && /usr/bin/python3 -c \"import sys\nsys.path.insert(0, sys.argv[2])\nimport dwgread_json\n"
      "for o in dwgread_json.parse(open(sys.argv[1]).read())['OBJECTS']:\n"
      "  if o.get('entity') == sys.argv[3]:\n"
      "    m = o.get('entmode', 0)\n"
      "    print('%X %d %X' % (o['handle'][-1], m, o['ownerhandle'][-1] if m == 0 else 0))\" " +
      json + " " + KA_SOURCE_DIR + "/tests/e2e " + type);
}
} // namespace

// An entity kept as its data goes along when its drawing is inserted into another, as a block or into the model
// space, and when the drawing or a selection of it is written out as a drawing of its own: the copy joins its new
// block's list (it once failed the whole operation with 187), and a DWG file written after holds it there, named
// by its block as LibreDWG reads it too.
TEST_F(KeptAsDwgDataCopy, AnEntityKeptAsDataIsInsertedAndWblockedIntoItsNewBlock)
{
  // Kept data is written to a file of its own version only.
  int loaded = 0;
  for (const auto& [name, version] : {std::pair<const char*, KaDb::DwgVersion>{"2000", KaDb::kDHL_2000},
                                      {"2018", KaDb::kDHL_2018}})
  {
    SCOPED_TRACE(name);
    // A new drawing needs the entity module: the drawing copied into is another of the corpus.
    const std::filesystem::path path = std::filesystem::path(KA_CORPUS) / "dwg" / (std::string(name) + "_Arc.dwg");
    const std::filesystem::path other = std::filesystem::path(KA_CORPUS) / "dwg" / (std::string(name) + "_Line.dwg");
    if (!std::filesystem::exists(path) || !std::filesystem::exists(other))
      continue;
    ++loaded;
    m_pSource = readBytes(kaReadFile(path));
    bool owned = false;
    std::vector<std::string> kinds;
    ASSERT_NO_FATAL_FAILURE(allKept(m_pSource->getModelSpaceId(), kinds));
    struct Case
    {
      const char* name;
      std::function<std::pair<KaDbDatabasePtr, KaDbObjectId>()> copy;
    };
    const Case cases[] = {
        {"inserted as a block",
         [&] {
           KaDbDatabasePtr pDest = readBytes(kaReadFile(other));
           const KaDbObjectId block = pDest->insert(KaString(L"KEPT"), m_pSource.get());
           return std::make_pair(pDest, block);
         }},
        {"inserted into the model space",
         [&] {
           KaDbDatabasePtr pDest = readBytes(kaReadFile(other));
           pDest->insert(KaGeMatrix3d(), m_pSource.get());
           return std::make_pair(pDest, pDest->getModelSpaceId());
         }},
        {"written out into a drawing's model space",
         [&] {
           KaDbObjectIdArray ids;
           KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(m_pSource->getModelSpaceId().safeOpenObject().get());
           for (KaDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
             ids.append(it->objectId());
           KaDbDatabasePtr pDest = readBytes(kaReadFile(other));
           m_pSource->wblock(pDest.get(), ids, KaGePoint3d(), KaDb::kDrcIgnore);
           return std::make_pair(pDest, pDest->getModelSpaceId());
         }},
        // Last: the copies stay in the drawing.
        {"copied within its drawing",
         [&] {
           KaDbObjectIdArray ids;
           KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(m_pSource->getModelSpaceId().safeOpenObject().get());
           for (KaDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
             ids.append(it->objectId());
           pSpace.release();
           KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
           m_pSource->deepCloneObjects(ids, m_pSource->getModelSpaceId(), *pMapping);
           return std::make_pair(m_pSource, m_pSource->getModelSpaceId());
         }},
    };
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.name);
      KaDbDatabasePtr pDest;
      KaDbObjectId block;
      try
      {
        std::tie(pDest, block) = c.copy();
      }
      catch (const KaError& e)
      {
        ADD_FAILURE() << "failed with " << e.code() << " " << e.description().toUtf8();
        continue;
      }
      ASSERT_FALSE(block.isNull());
      // The copies follow what the block held (a model space its own entities).
      const std::vector<std::string> held = keptIn(block, owned);
      ASSERT_GE(held.size(), kinds.size());
      EXPECT_EQ(std::vector<std::string>(held.end() - static_cast<std::ptrdiff_t>(kinds.size()), held.end()), kinds);
      EXPECT_TRUE(owned);
      const bool inBlock = block != pDest->getModelSpaceId();
      const std::string dwg = writeBytes(pDest.get(), KaDb::kDwg, version);
      KaDbDatabasePtr pBack = readBytes(dwg);
      const KaDbObjectId backBlock = pBack->getKaDbObjectId(block.getHandle(), false);
      ASSERT_FALSE(backBlock.isNull());
      EXPECT_EQ(keptIn(backBlock, owned), held);
      EXPECT_TRUE(owned);
      const std::string judged = judgedEntities(m_folder, dwg, kinds.front());
      if (judged.empty())
        continue;
      // Each entity of the block at its handle, in the block's space or named by the block.
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(backBlock.safeOpenObject().get());
      for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
      {
        char line[64];
        std::snprintf(line, sizeof line, "%llX %d %llX\n", static_cast<unsigned long long>(h(it->objectId())),
                      inBlock ? 0 : 2, static_cast<unsigned long long>(inBlock ? h(backBlock) : 0));
        if (dwgOf(it->objectId())->dxfName() == kinds.front())
          EXPECT_TRUE(kaContains("\n" + judged, std::string("\n") + line)) << judged << "\nexpected " << line;
      }
    }
  }
  if (loaded == 0)
    GTEST_SKIP() << "no corpus drawing with an entity kept as its data";
}

// An object kept as its data that is no entity still has no place in a block's list.
TEST_F(KeptAsDwgDataCopy, AnObjectKeptAsDataIsRefusedByABlock)
{
  if (!load("2000_Arc.dwg"))
    GTEST_SKIP() << "no corpus drawing with an object kept as its data";
  KaDbDatabasePtr pDest = corpusDrawing("2000_Line.dwg");
  if (pDest.isNull())
    GTEST_SKIP() << "no 2000_Line.dwg in the corpus";
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  KaDbObjectIdArray ids;
  ids.append(m_object);
  KaResult code = eOk;
  try
  {
    pDest->wblockCloneObjects(ids, pDest->getModelSpaceId(), *pMapping, KaDb::kDrcIgnore);
  }
  catch (const KaError& e)
  {
    code = e.code();
  }
  EXPECT_EQ(code, eInvalidOwnerObject);
}

// Undone, an insert of such entities leaves the model space as it was; redone, the copies are back in it.
TEST_F(KeptAsDwgDataCopy, AnInsertOfEntitiesKeptAsDataIsUndoneAndRedone)
{
  const std::filesystem::path path = std::filesystem::path(KA_CORPUS) / "dwg" / "2000_Arc.dwg";
  const std::filesystem::path other = std::filesystem::path(KA_CORPUS) / "dwg" / "2000_Line.dwg";
  if (!std::filesystem::exists(path) || !std::filesystem::exists(other))
    GTEST_SKIP() << "no " << path << " or " << other;
  m_pSource = readBytes(kaReadFile(path));
  KaDbDatabasePtr pDest = readBytes(kaReadFile(other));
  bool owned = false;
  const std::vector<std::string> before = keptIn(pDest->getModelSpaceId(), owned);
  const std::vector<std::string> inserted = keptIn(m_pSource->getModelSpaceId(), owned);
  pDest->disableUndoRecording(false);
  pDest->startUndoRecord();
  pDest->insert(KaGeMatrix3d(), m_pSource.get());
  std::vector<std::string> after = before;
  after.insert(after.end(), inserted.begin(), inserted.end());
  EXPECT_EQ(keptIn(pDest->getModelSpaceId(), owned), after);
  pDest->undo();
  EXPECT_EQ(keptIn(pDest->getModelSpaceId(), owned), before);
  EXPECT_TRUE(owned);
  pDest->redo();
  EXPECT_EQ(keptIn(pDest->getModelSpaceId(), owned), after);
  EXPECT_TRUE(owned);
}

// Inserted with a scale and a turn, entities kept as their data cannot be moved: they go whole into an anonymous
// block that a reference places with the matrix, and a DWG file of their version carries them so.
TEST_F(KeptAsDwgDataCopy, AnEntityKeptAsDataIsInsertedWithATransformUnderAReference)
{
  const std::filesystem::path path = std::filesystem::path(KA_CORPUS) / "dwg" / "2018_Arc.dwg";
  const std::filesystem::path other = std::filesystem::path(KA_CORPUS) / "dwg" / "2018_Line.dwg";
  if (!std::filesystem::exists(path) || !std::filesystem::exists(other))
    GTEST_SKIP() << "no " << path << " or " << other;
  m_pSource = readBytes(kaReadFile(path));
  bool owned = false;
  std::vector<std::string> kept = keptIn(m_pSource->getModelSpaceId(), owned);
  kept.erase(std::remove(kept.begin(), kept.end(), std::string()), kept.end());
  ASSERT_FALSE(kept.empty());
  KaDbDatabasePtr pDest = readBytes(kaReadFile(other));
  const KaGeMatrix3d xform = KaGeMatrix3d::translation(KaGeVector3d(5.0, 6.0, 0.0)) *
                             KaGeMatrix3d::rotation(0.5, KaGeVector3d(0.0, 0.0, 1.0)) * KaGeMatrix3d::scaling(2.0);
  try
  {
    pDest->insert(xform, m_pSource.get());
  }
  catch (const KaError& e)
  {
    FAIL() << "failed with " << e.code() << " " << e.description().toUtf8();
  }
  // The anonymous block holding kept entities, and whether a reference of the model space places it with the matrix.
  auto placedBlock = [&](KaDbDatabase* pDb, bool& placed) {
    KaDbObjectId found;
    placed = false;
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(pDb->getModelSpaceId().safeOpenObject().get());
    for (KaDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
    {
      KaDbBlockReferencePtr pReference = KaDbBlockReference::cast(it->objectId().safeOpenObject().get());
      if (pReference.isNull())
        continue;
      KaDbBlockTableRecordPtr pBlock =
          KaDbBlockTableRecord::cast(pReference->blockTableRecord().safeOpenObject().get());
      bool inside = false;
      const std::vector<std::string> names = keptIn(pBlock->objectId(), inside);
      if (!pBlock->isAnonymous() || std::count(names.begin(), names.end(), std::string()) == std::ptrdiff_t(names.size()))
        continue;
      found = pBlock->objectId();
      placed = pReference->blockTransform().isEqualTo(xform);
    }
    return found;
  };
  bool placed = false;
  const KaDbObjectId block = placedBlock(pDest.get(), placed);
  ASSERT_FALSE(block.isNull());
  EXPECT_TRUE(placed);
  const std::vector<std::string> held = keptIn(block, owned);
  EXPECT_EQ(held, kept);
  EXPECT_TRUE(owned);
  KaDbDatabasePtr pBack = readBytes(writeBytes(pDest.get(), KaDb::kDwg, KaDb::kDHL_2018));
  const KaDbObjectId backBlock = placedBlock(pBack.get(), placed);
  ASSERT_FALSE(backBlock.isNull());
  EXPECT_TRUE(placed);
  EXPECT_EQ(keptIn(backBlock, owned), held);
  EXPECT_TRUE(owned);
}

// A whole drawing written out into a new drawing takes its entities kept as their data along, and a DWG file of
// their version holds them with the data they were read with. The new drawing loads the entity module, which
// would build such entities from a file: they are read back after the library is started afresh without it.
TEST_F(KeptAsDwgDataCopy, AWholeDrawingWblockedIntoANewDrawingKeepsEntitiesKeptAsData)
{
  int loaded = 0;
  for (const auto& [name, version] : {std::pair<const char*, KaDb::DwgVersion>{"2000_Arc.dwg", KaDb::kDHL_2000},
                                      {"2018_Arc.dwg", KaDb::kDHL_2018}})
  {
    SCOPED_TRACE(name);
    const std::filesystem::path path = std::filesystem::path(KA_CORPUS) / "dwg" / name;
    if (!std::filesystem::exists(path))
      continue;
    ++loaded;
    m_pSource = readBytes(kaReadFile(path));
    bool owned = false;
    std::vector<std::string> kinds;
    ASSERT_NO_FATAL_FAILURE(allKept(m_pSource->getModelSpaceId(), kinds));
    // The data of each before its handles.
    auto dataIn = [](const KaDbObjectId& block) {
      std::vector<std::string> data;
      KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
      for (KaDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step())
        if (KaSmartPtr<KaDbDwgRawObject> pRaw = dwgOf(it->objectId()); !pRaw.isNull())
          data.push_back(parse(*pRaw).data);
      return data;
    };
    const std::vector<std::string> data = dataIn(m_pSource->getModelSpaceId());
    karxSetModuleFolder(KaString(KA_PROGRAM_FOLDER));
    std::string dwg;
    {
      KaDbDatabasePtr pNew;
      try
      {
        pNew = m_pSource->wblock();
      }
      catch (const KaError& e)
      {
        FAIL() << "failed with " << e.code() << " " << e.description().toUtf8();
      }
      ASSERT_FALSE(pNew.isNull());
      EXPECT_EQ(keptIn(pNew->getModelSpaceId(), owned), kinds);
      EXPECT_TRUE(owned);
      EXPECT_EQ(dataIn(pNew->getModelSpaceId()), data);
      dwg = writeBytes(pNew.get(), KaDb::kDwg, version);
    }
    m_pSource.release();
    KaDwgTestCore::TearDown();
    KaDwgTestCore::SetUp();
    karxSetModuleFolder(KaString(m_folder.c_str()));
    KaDbDatabasePtr pBack = readBytes(dwg);
    EXPECT_EQ(keptIn(pBack->getModelSpaceId(), owned), kinds);
    EXPECT_TRUE(owned);
    EXPECT_EQ(dataIn(pBack->getModelSpaceId()), data);
  }
  if (loaded == 0)
    GTEST_SKIP() << "no corpus drawing with an entity kept as its data";
}
