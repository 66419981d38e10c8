/*
 * Checks the table of libxml2 functions that KaDbXmlLibrary::get() hands out: it is the same table
 * on each call, its function pointers are set, and they can parse a document and select a node by
 * XPath.
 */
#include "KaDbXmlLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KaDbXmlLibraryTest, OpensOnceWithEveryFunction)
{
  const KaDbXmlLibrary* pXml = KaDbXmlLibrary::get();
  ASSERT_NE(pXml, nullptr);
  EXPECT_EQ(pXml, KaDbXmlLibrary::get());
  EXPECT_NE(pXml->readMemory, nullptr);
  EXPECT_NE(pXml->freeDoc, nullptr);
  EXPECT_NE(pXml->newContext, nullptr);
  EXPECT_NE(pXml->evalExpression, nullptr);
  EXPECT_NE(pXml->freeObject, nullptr);
  EXPECT_NE(pXml->freeContext, nullptr);
}

TEST(KaDbXmlLibraryTest, ParsesAndSelects)
{
  const KaDbXmlLibrary* pXml = KaDbXmlLibrary::get();
  ASSERT_NE(pXml, nullptr);
  const char text[] = "<a><b>value</b></a>";
  // The length leaves out the closing zero of the array, and XML_PARSE_NONET forbids network
  // access while parsing.
  xmlDocPtr pDoc = pXml->readMemory(text, static_cast<int>(std::strlen(text)), nullptr, nullptr, XML_PARSE_NONET);
  ASSERT_NE(pDoc, nullptr);
  xmlXPathContextPtr pContext = pXml->newContext(pDoc);
  ASSERT_NE(pContext, nullptr);
  xmlXPathObjectPtr pResult = pXml->evalExpression(reinterpret_cast<const xmlChar*>("/a/b"), pContext);
  ASSERT_NE(pResult, nullptr);
  ASSERT_NE(pResult->nodesetval, nullptr);
  ASSERT_EQ(pResult->nodesetval->nodeNr, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(pResult->nodesetval->nodeTab[0]->children->content), "value");
  // Freed in reverse order of creation, because the node set points to nodes that the document
  // owns.
  pXml->freeObject(pResult);
  pXml->freeContext(pContext);
  pXml->freeDoc(pDoc);
}
