#ifndef KA_PROXY_GRAPHICS_READER_H
#define KA_PROXY_GRAPHICS_READER_H

#include "KaDbObjectId.h"
#include "KaResult.h"

#include <cstddef>
#include <vector>

class KaDbDatabase;
class KaGiWorldDraw;

// Draws stored graphics (the form KaProxyGraphicsWriter keeps) into a world drawing: primitives into
// its geometry, trait records into its traits. The bytes come from files: every size and count is
// checked against what is there before it is used, and records of kinds the drawing has no use for
// (text, shells, clipping) are stepped over by their size.
class KaProxyGraphicsReader
{
public:
  // The database whose layer and linetype tables the records' positions are counted in; none: those
  // records are stepped over.
  explicit KaProxyGraphicsReader(KaDbDatabase* pDb);

  // 0 when every record was read; 5 ("Invalid input") for bytes that are no stored graphics or end
  // inside a record; what was drawn before stays drawn. Empty bytes draw nothing and answer 0.
  KaResult draw(const KaUInt8* pData, std::size_t size, KaGiWorldDraw* pWorldDraw);

private:
  KaDbObjectId recordAt(const KaDbObjectId& tableId, KaInt32 index, std::vector<KaDbObjectId>& cache) const;

  KaDbDatabase* m_pDb;
  std::vector<KaDbObjectId> m_layers, m_linetypes;
};

#endif
