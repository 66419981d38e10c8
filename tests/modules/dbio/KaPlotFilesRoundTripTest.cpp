// The plot style tables and plot device configurations that layouts name are in the file list of a drawing
// read from DXF or DWG, of every version that holds layouts.
#include "KaDwgTestCore.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbSetPlotSettingsPE.h"
#include "KaFileDependencyManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// "feature file" of each live plot entry, walked without looking for the files.
std::set<std::string> plotFiles(KaDbDatabase* pDb)
{
  std::set<std::string> out;
  KaFileDependencyManagerPtr pManager = kadbFileDependencyManager(pDb);
  // Numbers with no entry are passed over, so gaps do no harm; 63 is the last one tried. The
  // prefix is nine characters long and takes in both Acad:PlotConfig and Acad:PlotStyle.
  for (KaUInt32 i = 1; i < 64; ++i)
    if (KaFileDependencyInfoPtr pEntry; pManager->getEntry(i, pEntry, true) == eOk && pEntry->m_feature.left(9) == L"Acad:Plot")
      out.insert(kaWideToUtf8(pEntry->m_feature.c_str()) + " " + kaWideToUtf8(pEntry->m_fileName.c_str()));
  return out;
}

// Goes from the block to its layout and sets both names through the layout's extension object. A
// failed ASSERT here leaves only this helper, and the calling test runs on.
void name(const KaDbObjectId& blockId, const wchar_t* styleSheet, const wchar_t* device)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject().get());
  KaDbLayoutPtr pLayout = KaDbLayout::cast(pBlock->getLayoutId().safeOpenObject(KaDb::kForWrite).get());
  // The pointer takes over the reference that queryX hands out instead of adding another.
  KaSmartPtr<KaDbSetPlotSettingsPE> pSet(pLayout->queryX(KaDbSetPlotSettingsPE::desc()), kKaRxObjAttach);
  ASSERT_FALSE(pSet.isNull());
  ASSERT_EQ(pSet->setStyleSheet(pLayout.get(), KaString(styleSheet)), eOk);
  ASSERT_EQ(pSet->setPlotCfgName(pLayout.get(), KaString(device)), eOk);
}
} // namespace

class KaPlotFilesRoundTripTest : public KaDwgTestCore
{
};

TEST_F(KaPlotFilesRoundTripTest, LayoutPlotFilesAreListedWhenTheDrawingIsRead)
{
  KaDbDatabasePtr pDb = newDatabase(true);
  name(pDb->getModelSpaceId(), L"mono.ctb", L"Plotter.PC3");
  name(pDb->getPaperSpaceId(), L"color.stb", L"DWF6 ePlot");
  // Four names were set but three entries are expected: "DWF6 ePlot" is a device with no entry in
  // the list.
  const std::set<std::string> expected = {"Acad:PlotConfig Plotter.PC3", "Acad:PlotStyle color.stb",
                                          "Acad:PlotStyle mono.ctb"};
  // Checked before any save, so that a mismatch in the loop points to writing or reading.
  ASSERT_EQ(plotFiles(pDb.get()), expected);
  struct Target
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
  };
  // DXF is tried at the newest and oldest version, DWG at all six.
  const Target targets[] = {{KaDb::kDxf, KaDb::kDHL_2018}, {KaDb::kDxf, KaDb::kDHL_2000},
                            {KaDb::kDwg, KaDb::kDHL_2018}, {KaDb::kDwg, KaDb::kDHL_2013},
                            {KaDb::kDwg, KaDb::kDHL_2010}, {KaDb::kDwg, KaDb::kDHL_2007},
                            {KaDb::kDwg, KaDb::kDHL_2004}, {KaDb::kDwg, KaDb::kDHL_2000}};
  for (const Target& t : targets)
  {
    SCOPED_TRACE(std::to_string(t.type) + " " + std::to_string(t.version));
    // The one source drawing is saved eight times, and each result is read into a database of its
    // own.
    KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), t.type, t.version));
    EXPECT_EQ(plotFiles(pBack.get()), expected);
  }
}
