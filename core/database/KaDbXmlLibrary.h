#ifndef KA_DB_XML_LIBRARY_H
#define KA_DB_XML_LIBRARY_H

#include "KaRootExport.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

// The XML parser, opened on the first document parsed: a program that never asks for an application
// record's properties does not load it, nor the Unicode libraries it brings (a tenth of the start of a
// small conversion).
class KA_EXPORT KaDbXmlLibrary
{
public:
  // Null when the parser library cannot be opened; the caller then finds no value.
  static const KaDbXmlLibrary* get();

  decltype(&::xmlReadMemory) readMemory = nullptr;
  decltype(&::xmlFreeDoc) freeDoc = nullptr;
  decltype(&::xmlXPathNewContext) newContext = nullptr;
  decltype(&::xmlXPathEvalExpression) evalExpression = nullptr;
  decltype(&::xmlXPathFreeObject) freeObject = nullptr;
  decltype(&::xmlXPathFreeContext) freeContext = nullptr;
};

#endif
