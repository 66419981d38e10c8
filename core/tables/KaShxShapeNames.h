#ifndef KA_SHX_SHAPE_NAMES_H
#define KA_SHX_SHAPE_NAMES_H

#include "KaRootExport.h"
#include "KaString.h"

#include <string>
#include <string_view>
#include <vector>

class KaDbDatabase;

// The shapes of a compiled shape file ("AutoCAD-86 shapes 1.0" or "1.1"), by number and name (what a
// linetype names its shapes by), with each one's definition (what a shape entity draws). Fonts of the
// other kinds (unifont, bigfont) are no shape files here.
class KA_EXPORT KaShxShapeNames
{
public:
  // Takes the file's bytes; false, holding nothing, when they are no shape file or are cut short.
  bool read(std::string_view bytes);
  // Reads the shape file a text style names, found through the database's host (else as named) and
  // opened through the system services; false when it cannot be found, opened or read.
  bool load(const KaString& fileName, KaDbDatabase* pDb);

  // 0 when no shape has the name (case ignored).
  KaUInt16 numberOf(const KaString& name) const;
  // Empty when no shape has the number.
  KaString nameOf(KaUInt16 number) const;
  // The definition's bytes after its name; null when no shape has the number.
  const std::string* definitionOf(KaUInt16 number) const;

private:
  struct Shape
  {
    KaUInt16 number;
    KaString name;
    std::string definition;
  };
  std::vector<Shape> m_shapes;
};

#endif
