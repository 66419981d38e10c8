// Layers named in extended data (1003): held as the layer's handle, given out by its current name, read and
// written in DXF by name, and what names no layer told in the log.

#include "KaLayerFixture.h"
#include "KaDbObjectImpl.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResBuf.h"

#include <vector>

namespace
{
class XDataLayers : public KaLayerTest
{
protected:
  // The ACAD data of the object, values as text (layers by name, or by handle).
  static std::vector<KaString> values(const KaDbObject* pObject, bool asHandles = false)
  {
    std::vector<KaString> out;
    KaResBufPtr p = KaDbObjectImpl::getImpl(pObject)->xData(L"ACAD", asHandles);
    for (p = p.isNull() ? p : p->next(); !p.isNull(); p = p->next())
      out.push_back(p->getString());
    return out;
  }
  static KaResBufPtr chain(std::initializer_list<std::pair<int, const wchar_t*>> items)
  {
    KaResBufPtr pHead, pTail;
    for (const auto& [code, text] : items)
    {
      KaResBufPtr p = KaResBuf::newRb(code, KaString(text));
      if (pHead.isNull())
        pHead = p;
      else
        pTail->setNext(p.get());
      pTail = p;
    }
    return pHead;
  }
};
} // namespace

TEST_F(XDataLayers, HeldByHandleSoARenameFollows)
{
  m_pLayer->setXData(chain({{1001, L"ACAD"}, {1003, L"a"}, {1003, L"Nowhere"}, {1003, L"0"}}).get());
  EXPECT_EQ(values(m_pLayer.get()), (std::vector<KaString>{L"A", L"", L"0"}));
  EXPECT_EQ(values(m_pLayer.get(), true),
            (std::vector<KaString>{m_pLayer->objectId().getHandle().ascii(), L"0", m_pDb->getLayerZeroId().getHandle().ascii()}));
  m_pLayer->setName(KaString(L"Walls"));
  EXPECT_EQ(values(m_pLayer.get()), (std::vector<KaString>{L"Walls", L"", L"0"}));
  // An erased layer is named no more.
  KaDbLayerTableRecordPtr pDoors = addLayer(L"Doors");
  m_pLayer->setXData(chain({{1001, L"ACAD"}, {1003, L"Doors"}}).get());
  ASSERT_EQ(pDoors->erase(), eOk);
  EXPECT_EQ(values(m_pLayer.get()), (std::vector<KaString>{L""}));
}

TEST_F(XDataLayers, DxfReadsAndWritesNamesAndTellsWhatNamesNoLayer)
{
  // Read: a known layer (any case) by its handle; an unknown one kept as no layer and named in the log.
  KaMemoryDxfFiler in;
  in.setVersion(KaDb::kDHL_2018);
  in.setDatabase(m_pDb.get());
  in.wrSubclassMarker(KaString(L"AcDbSymbolTableRecord"));
  in.wrSubclassMarker(KaString(L"AcDbLayerTableRecord"));
  in.wrName(2, KaString(L"B"));
  in.wrInt16(70, 0);
  in.wrInt16(62, 7);
  in.wrString(1001, KaString(L"ACAD"));
  in.wrString(1003, KaString(L"a"));
  in.wrString(1003, KaString(L"Ghost"));
  in.wrString(1000, KaString(L"tail"));
  m_host.texts.clear();
  KaDbLayerTableRecordPtr pRead = KaDbLayerTableRecord::createObject();
  ASSERT_EQ(pRead->dxfIn(&in), eOk);
  EXPECT_EQ(values(pRead.get(), true), (std::vector<KaString>{m_pLayer->objectId().getHandle().ascii(), L"0", L"tail"}));
  EXPECT_EQ(m_host.texts, (std::vector<KaString>{
                              L"LAYER without handle: extended data of \"ACAD\": layer \"Ghost\" is not in the layer "
                              L"table, kept as no layer"}));

  // Written: names, the reference to no layer left out and named.
  m_pLayer->setXData(chain({{1001, L"ACAD"}, {1003, L"A"}, {1003, L"Ghost"}, {1000, L"tail"}}).get());
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  out.setDatabase(m_pDb.get());
  m_host.texts.clear();
  m_pLayer->dxfOut(&out);
  std::vector<std::pair<int, KaString>> xdata;
  for (const KaMemoryDxfFiler::Group& g : out.groups)
    if (g.code >= 1000)
      xdata.emplace_back(g.code, g.text);
  EXPECT_EQ(xdata, (std::vector<std::pair<int, KaString>>{{1001, L"ACAD"}, {1003, L"A"}, {1000, L"tail"}}));
  EXPECT_EQ(m_host.texts, (std::vector<KaString>{L"LAYER handle " + m_pLayer->objectId().getHandle().ascii() +
                                                 L": extended data of \"ACAD\": a layer reference (handle 0) that "
                                                 L"names no layer left out"}));
}

namespace
{
// A purge or write-block filer that keeps the references it is given.
class ReferenceFiler : public KaMemoryDwgFilerBase
{
public:
  bool usesReferences() const override { return true; }
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override { references.emplace_back(id, type); }
  std::vector<std::pair<KaDbObjectId, KaDb::ReferenceType>> references;
};
} // namespace

TEST_F(XDataLayers, PurgeAndWriteBlockCopiesReferToTheRecordsNamed)
{
  KaDbLayerTableRecordPtr pDoors = addLayer(L"Doors");
  const KaDbObjectId acad = KaDbSymbolTable::cast(m_pDb->getRegAppTableId().openObject(KaDb::kForRead).get())->getAt(L"ACAD");
  const KaDbObjectId doors = pDoors->objectId();
  ASSERT_EQ(pDoors->erase(), eOk);
  // The erased layer's handle, as a file may hold it, on an object that refers to nothing else.
  KaDbObjectPtr pObject = newViewport().openObject(KaDb::kForWrite);
  KaDbObjectImpl::getImpl(pObject.get())->setXData(
      chain({{1001, L"ACAD"}, {1003, doors.getHandle().ascii().c_str()}, {1003, m_pLayer->objectId().getHandle().ascii().c_str()},
             {1005, m_pDb->getLayerZeroId().getHandle().ascii().c_str()}}).get(),
      true, 16384, false, true);
  const struct
  {
    KaDb::FilerType type;
    std::vector<KaDbObjectId> expected;
  } kCases[] = {
      // Purge: every handle of 1003 and 1005 that names an object, erased ones included.
      {KaDb::kPurgeFiler, {doors, m_pLayer->objectId(), m_pDb->getLayerZeroId()}},
      // Write-block copy: the application, then the layers by name (an erased one names none).
      {KaDb::kWblockCloneFiler, {acad, m_pLayer->objectId()}},
  };
  for (const auto& c : kCases)
  {
    KaStaticRxObject<ReferenceFiler> filer;
    filer.setFilerType(c.type);
    filer.setDatabase(m_pDb.get());
    pObject->dwgOut(&filer);
    std::vector<KaDbObjectId> ids;
    for (const auto& [id, type] : filer.references)
    {
      EXPECT_EQ(type, KaDb::kHardPointerRef);
      ids.push_back(id);
    }
    EXPECT_EQ(ids, c.expected) << c.type;
  }
}
