#ifndef KA_DB_XREF_DATABASES_H
#define KA_DB_XREF_DATABASES_H

#include "KaRootExport.h"

#include <vector>

class KaDbDatabase;

// The loaded drawings of a drawing's external references, as the block records that link them answer
// (through the finder the core module installs; none without it).
class KA_EXPORT KaDbXrefDatabases
{
public:
  using Finder = std::vector<KaDbDatabase*> (*)(KaDbDatabase* pHost);
  static void setFinder(Finder finder);
  static std::vector<KaDbDatabase*> of(KaDbDatabase* pHost);
};

#endif
