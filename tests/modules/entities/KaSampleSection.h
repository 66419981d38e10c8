#ifndef KA_SAMPLE_SECTION_H
#define KA_SAMPLE_SECTION_H

#include "KaDbSection.h"

#include <gtest/gtest.h>

// A section plane with every field off its default, for the round trips of its file forms.
inline KaDbObjectPtr kaSampleSection()
{
  KaDbSectionPtr p = KaDbSection::createObject();
  p->setName(L"A-A");
  p->setState(2);
  p->setFlags(1);
  EXPECT_EQ(p->setVerticalDirection({0, 0, 2}), eOk);
  EXPECT_EQ(p->setHeights(5.5, 1.25), eOk);
  EXPECT_EQ(p->setIndicatorTransparency(40), eOk);
  KaCmColor c;
  c.setRGB(10, 20, 30);
  p->setIndicatorFillColor(c);
  EXPECT_EQ(p->setVertices({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}), eOk);
  EXPECT_EQ(p->setBackLineVertices({{0, 8, 0}, {10, 8, 0}}), eOk);
  return KaDbObjectPtr(p);
}

#endif
