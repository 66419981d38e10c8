// Thumbnails of corpus drawings: the model space set up on the raster device by the graphics-system
// manager, zoomed to the drawing's extents and painted, compared with pictures made once and checked
// by eye. A reference that is missing is written and the case skipped, so that it can be looked at.
#include "CConvertor.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbGsManager.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsBlockContentsDrawable.h"
#include "KaGsRasterDevice.h"
#include "KaGsRecordingView.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
constexpr int kSize = 256;

// Pixels that differ clearly from the reference, as a share of all.
double differingShare(const QImage& a, const QImage& b)
{
  if (a.size() != b.size())
    return 1.0;
  long differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
    {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 || std::abs(qBlue(p) - qBlue(q)) > 48)
        ++differing;
    }
  return double(differing) / (a.width() * a.height());
}

class Thumbnail : public ::testing::TestWithParam<const char*>
{
protected:
  void SetUp() override
  {
    if (!std::filesystem::exists(KA_CORPUS))
      GTEST_SKIP() << "no corpus at " << KA_CORPUS;
    m_convertor.init();
  }
  void TearDown() override { m_convertor.uninit(); }

  // The drawing's extents fill the picture, unless a centre and size are given.
  QImage paint(const char* name, const KaGePoint3d* pCentre = nullptr, double viewSize = 0.0)
  {
    const std::string path = std::string(KA_CORPUS) + "/dxf/" + name;
    KaDbDatabasePtr pDb = m_convertor.readFile(KaString(path.c_str()), false, false, Zev::kShareDenyNo, KaString());
    KaGiContextForDbDatabasePtr pContext = KaGiContextForDbDatabase::createObject();
    pContext->setDatabase(pDb.get(), true);
    KaSmartPtr<KaGsRasterDevice> pDevice = KaGsRasterDevice::createObject(kSize, kSize);
    const KaDbObjectId model = pDb->getModelSpaceId();
    const KaDbObjectId layout = KaDbBlockTableRecord::cast(model.safeOpenObject().get())->getLayoutId();
    KaDbGsManager::setupPalette(pDevice.get(), pContext.get(), layout, 0);
    KaGsLayoutHelperPtr pHelper = KaDbGsManager::setupLayoutViews(layout, pDevice.get(), pContext.get());
    EXPECT_GE(pDevice->numViews(), 1);
    auto* pView = static_cast<KaGsRecordingView*>(pHelper->activeView());
    // The whole picture shows the drawing's extents, with a small margin.
    const KaGePoint3d low = pDb->getEXTMIN(), high = pDb->getEXTMAX();
    if (!pCentre)
      EXPECT_LE(low.x, high.x) << "no extents in " << name;
    const KaGePoint3d centre =
        pCentre ? *pCentre : KaGePoint3d((low.x + high.x) / 2, (low.y + high.y) / 2, 0);
    const double size = pCentre ? viewSize : std::max({high.x - low.x, high.y - low.y, 1e-6}) * 1.05;
    pView->setView(centre + KaGeVector3d::kZAxis, centre, KaGeVector3d::kYAxis, size, size, KaGsView::kParallel);
    pView->setViewport(KaGePoint2d(0, 0), KaGePoint2d(1, 1));
    pView->eraseAll();
    KaSmartPtr<KaGsBlockContentsDrawable> pSpace = KaRxObjectImpl<KaGsBlockContentsDrawable>::createObject(model);
    pView->add(pSpace.get(), nullptr);
    pHelper->update();
    QImage picture = pDevice->image().copy();
    pHelper.release();
    pContext->setDatabase(nullptr, true);
    return picture;
  }

  KaStaticRxObject<CConvertor> m_convertor;
};
} // namespace

TEST_P(Thumbnail, MatchesItsReferencePicture)
{
  const char* name = GetParam();
  const QImage picture = paint(name);
  const QString base = QFileInfo(QString::fromUtf8(name)).completeBaseName() + QStringLiteral(".png");
  ASSERT_TRUE(picture.save(QStringLiteral(KA_THUMBNAIL_OUT "/") + base));
  const QString referencePath = QStringLiteral(KA_THUMBNAIL_REFERENCE "/") + base;
  QImage reference;
  if (!reference.load(referencePath))
  {
    picture.save(referencePath);
    GTEST_SKIP() << "reference written, look at it: " << referencePath.toStdString();
  }
  // The picture shows something besides the background.
  // Against a blank of the background (a new image's pixels are not set until filled).
  QImage blank(picture.size(), picture.format());
  blank.fill(Qt::black);
  EXPECT_GT(differingShare(picture, blank), 0.001);
  EXPECT_LE(differingShare(picture.convertToFormat(QImage::Format_RGB32), reference.convertToFormat(QImage::Format_RGB32)),
            0.01);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Thumbnail,
                         ::testing::Values("2000_entities-2d.dxf", "example_2018.dxf", "2007_circle.dxf"));

// A construction line has no extents of its own: seen round its base point it runs from the picture's top
// edge to its bottom edge.
TEST_F(Thumbnail, ConstructionLineCrossesThePicture)
{
  const KaGePoint3d base(34.68395446566649, 48.44981106033376, 0.0); // from the file
  const QImage picture = paint("2007_ConstructionLine.dxf", &base, 20.0);
  const auto litNear = [&picture](int x, int y) {
    for (int dx = -4; dx <= 4; ++dx)
      if (x + dx >= 0 && x + dx < picture.width() && (picture.pixel(x + dx, y) & 0xFFFFFF) != 0)
        return true;
    return false;
  };
  EXPECT_TRUE(litNear(kSize / 2, 0));
  EXPECT_TRUE(litNear(kSize / 2, kSize / 2));
  EXPECT_TRUE(litNear(kSize / 2, kSize - 1));
  EXPECT_FALSE(litNear(kSize / 4, kSize / 2));
}
