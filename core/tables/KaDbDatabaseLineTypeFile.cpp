// The database's loading of a linetype file: with the symbol tables, which its parser fills.
#include "KaDbDatabase.h"
#include "KaDbSymbolTable.h"
#include "KaError.h"
#include "KaError_CantOpenFile.h"
#include "KaLineTypeBuilder.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"
#include "KaStreamBuf.h"
#include "KaTextFileCodec.h"

#include <string>

namespace
{
// Serves both outcomes: no definition of the name in the file, and a definition the builder could
// not add.
constexpr KaResult eUndefinedLineType = static_cast<KaResult>(156);

// Reads from the start wherever the stream stood; an empty stream gives an empty string without a
// read.
std::string readAll(KaStreamBuf* pStream)
{
  const KaUInt64 size = pStream->length();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  pStream->seek(0, KaDb::kSeekFromStart);
  if (size)
    pStream->getBytes(bytes.data(), static_cast<KaUInt32>(size));
  return bytes;
}
} // namespace

// The scan does not stop at the first match: after each added definition it looks for a header
// again, so a later one that matches ltName is loaded too.
void KaDbDatabase::loadLineTypeFile(const KaString& ltName, const KaString& fileName, int duplicateLoading,
                                    int encoding)
{
  KaRxSystemServices* pSystem = karxSystemServices();
  KaSmartPtr<KaStreamBuf> pStream;
  if (pSystem)
    pStream = pSystem->createFile(fileName, Zev::kFileRead, Zev::kShareDenyNo, Zev::kOpenExisting);
  if (pStream.isNull())
    throw KaError_CantOpenFile(fileName);
  // The whole file is decoded before the tables are opened for write, so a file that cannot be
  // opened leaves them alone.
  const std::vector<KaString> lines =
      KaTextFileCodec::decodeLines(readAll(pStream.get()), KaTextFileCodec::formatOf(encoding));
  pStream.release();

  KaDbSymbolTablePtr pLinetypes = KaDbSymbolTable::cast(getLinetypeTableId().openObject(KaDb::kForWrite).get());
  KaDbSymbolTablePtr pStyles = KaDbSymbolTable::cast(getTextStyleTableId().openObject(KaDb::kForWrite).get());
  if (pLinetypes.isNull() || pStyles.isNull())
    throw KaError(eMissingSymbolTable);

  // Stays an error until one definition is added, so a file without a match ends in the throw at
  // the bottom.
  KaResult pending = eUndefinedLineType;
  KaLineTypeBuilder builder;
  bool headerExpected = true;
  for (std::size_t i = 0; i < lines.size(); ++i)
  {
    KaString line = lines[i];
    if (KaLineTypeBuilder::prepareString(line))
      continue;
    if (headerExpected)
    {
      if (builder.tryMeAsNameDescription(line) && builder.isEqName(ltName))
        headerExpected = false;
      continue;
    }
    // A pattern line that ends with a comma goes on in the next lines.
    while (!line.isEmpty() && line[line.getLength() - 1] == L',' && i + 1 < lines.size())
    {
      // The lines "A,.5," and "-.25" become "A,.5,-.25". The index moves along, so the outer loop
      // does not take a joined line for a header.
      KaString next = lines[++i];
      KaLineTypeBuilder::prepareString(next);
      line += next;
    }
    if (!builder.tryMeAsInfoAndAdd2Table(line, pLinetypes.get(), pStyles.get(), duplicateLoading))
      throw KaError(eUndefinedLineType, builder.name());
    pending = eOk;
    headerExpected = true;
  }
  if (pending != eOk)
    throw KaError(pending, ltName);
}
