// The raster stand-in clips what follows a clip boundary, inside it or, inverted, outside it; it paints a
// boundary's frame when the frame is to be shown, and leaves out geometry drawn for selection only (the
// invisible frame of a clipped insert, which stays pickable).
#include "KaGiClipBoundary.h"
#include "KaGiInvertedClipBoundary.h"
#include "KaGsRasterDraw.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kSize = 100;
const std::uint32_t kPalette[8] = {0, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF};

struct Picture
{
  QImage image{kSize, kSize, QImage::Format_RGB32};
  Picture() { image.fill(Qt::black); }
  bool lit(int x, int y) const { return image.pixel(x, y) != qRgb(0, 0, 0); }
  // A one-pixel line on a whole coordinate may fall on either side of it.
  bool litNear(int x, int y) const
  {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (lit(x + dx, y + dy))
          return true;
    return false;
  }
};

// A square filling the whole picture.
void fillAll(KaGsRasterDraw& draw)
{
  const KaGePoint3d square[] = {{0, 0, 0}, {kSize, 0, 0}, {kSize, kSize, 0}, {0, kSize, 0}};
  draw.polygon(4, square);
}

// Clip space is the model space; the boundary is the square 20..60.
KaGiClipBoundary boundary(bool drawn)
{
  KaGiClipBoundary b;
  b.m_Points = {KaGePoint2d(20, 20), KaGePoint2d(60, 60)};
  b.m_bDrawBoundary = drawn;
  return b;
}
} // namespace

TEST(KaGsRasterDraw, ClipsToTheBoundaryOrOutsideIt)
{
  struct Case
  {
    const char* what;
    bool inverted;
    bool litInside, litOutside;
  };
  for (const Case& c : {Case{"clipped", false, true, false}, Case{"inverted", true, false, true}})
  {
    SCOPED_TRACE(c.what);
    Picture picture;
    {
      QPainter painter(&picture.image);
      KaGsRasterDraw draw(painter, [](const KaGePoint3d& p) { return QPointF(p.x, p.y); }, kPalette, 8);
      KaGiClipBoundary b = boundary(false);
      KaGiInvertedClipBoundary hole;
      hole.setClipPoints({KaGePoint2d(20, 20), KaGePoint2d(60, 20), KaGePoint2d(60, 60), KaGePoint2d(20, 60)});
      ASSERT_TRUE(c.inverted ? draw.pushClipBoundary(&b, &hole) : draw.pushClipBoundary(&b));
      fillAll(draw);
      draw.popClipBoundary();
      // After the pop nothing is clipped.
      const KaGePoint3d dot[] = {{90, 90, 0}};
      draw.polyline(1, dot, nullptr);
    }
    EXPECT_EQ(picture.lit(40, 40), c.litInside);
    EXPECT_EQ(picture.lit(5, 5), c.litOutside);
    EXPECT_EQ(picture.lit(75, 40), c.litOutside);
    EXPECT_TRUE(picture.lit(90, 90));
  }
}

TEST(KaGsRasterDraw, FrameShowsUnlessForSelectionOnly)
{
  struct Case
  {
    const char* what;
    bool drawn, selectionOnly;
    bool frameLit;
  };
  for (const Case& c : {Case{"frame shown", true, false, true}, Case{"frame not shown", false, false, false},
                        Case{"frame for selection only", true, true, false}})
  {
    SCOPED_TRACE(c.what);
    Picture picture;
    {
      QPainter painter(&picture.image);
      KaGsRasterDraw draw(painter, [](const KaGePoint3d& p) { return QPointF(p.x, p.y); }, kPalette, 8);
      KaGiClipBoundary b = boundary(c.drawn);
      draw.setSelectionGeom(c.selectionOnly);
      ASSERT_TRUE(draw.pushClipBoundary(&b));
      draw.setSelectionGeom(false);
      draw.popClipBoundary();
    }
    EXPECT_EQ(picture.litNear(40, 20), c.frameLit);
    EXPECT_EQ(picture.litNear(20, 40), c.frameLit);
    EXPECT_FALSE(picture.lit(40, 40));
  }
}

TEST(KaGsRasterDraw, SelectionOnlyGeometryIsNotPainted)
{
  Picture picture;
  {
    QPainter painter(&picture.image);
    KaGsRasterDraw draw(painter, [](const KaGePoint3d& p) { return QPointF(p.x, p.y); }, kPalette, 8);
    draw.setSelectionGeom(true);
    EXPECT_TRUE(draw.selectionGeom());
    fillAll(draw);
  }
  EXPECT_FALSE(picture.lit(50, 50));
}

TEST(KaGsRasterDraw, BoundaryWithoutAreaIsRefused)
{
  QImage image(kSize, kSize, QImage::Format_RGB32);
  QPainter painter(&image);
  KaGsRasterDraw draw(painter, [](const KaGePoint3d& p) { return QPointF(p.x, p.y); }, kPalette, 8);
  KaGiClipBoundary b;
  b.m_Points = {KaGePoint2d(1, 1)};
  EXPECT_FALSE(draw.pushClipBoundary(&b));
  EXPECT_FALSE(draw.pushClipBoundary(nullptr));
  draw.popClipBoundary(); // nothing pushed: nothing happens
}

TEST(KaGsRasterDraw, EndlessLinesCrossThePicture)
{
  struct Case
  {
    const char* what;
    bool ray;
    bool behindBase;
  };
  for (const Case& c : {Case{"ray", true, false}, Case{"xline", false, true}})
  {
    SCOPED_TRACE(c.what);
    Picture picture;
    {
      QPainter painter(&picture.image);
      KaGsRasterDraw draw(painter, [](const KaGePoint3d& p) { return QPointF(p.x, p.y); }, kPalette, 8);
      const KaGePoint3d base(30, 50, 0), through(31, 51, 0);
      EXPECT_FALSE(c.ray ? draw.ray(base, through) : draw.xline(base, through));
    }
    // From the base on to the picture's corner, far beyond the second point.
    EXPECT_TRUE(picture.litNear(40, 60));
    EXPECT_TRUE(picture.litNear(78, 98));
    EXPECT_EQ(picture.litNear(10, 30), c.behindBase);
    EXPECT_FALSE(picture.litNear(70, 30));
  }
}

TEST(KaGsRasterDraw, EndlessLineOutsideThePictureOrEndOnShowsLittle)
{
  Picture picture;
  {
    QPainter painter(&picture.image);
    KaGsRasterDraw draw(painter, [](const KaGePoint3d& p) { return QPointF(p.x, p.y); }, kPalette, 8);
    // Pointing away from the picture, and a line that passes it by.
    draw.ray(KaGePoint3d(-10, 50, 0), KaGePoint3d(-11, 50, 0));
    draw.xline(KaGePoint3d(-10, 0, 0), KaGePoint3d(0, -10, 0));
    // Along the view: only its base is seen.
    draw.ray(KaGePoint3d(50, 50, 0), KaGePoint3d(50, 50, 5));
  }
  long lit = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      lit += picture.lit(x, y);
  EXPECT_EQ(lit, 1);
  EXPECT_TRUE(picture.litNear(50, 50));
}
