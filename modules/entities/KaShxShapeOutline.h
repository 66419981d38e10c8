#ifndef KA_SHX_SHAPE_OUTLINE_H
#define KA_SHX_SHAPE_OUTLINE_H

#include "KaGePoint2d.h"
#include "KaShxShapeNames.h"
#include "KaString.h"

#include <string>
#include <string_view>
#include <vector>

class KaDbDatabase;

// The pen strokes of the shapes of a compiled shape file ("AutoCAD-86 shapes 1.0" or "1.1"): what a shape
// entity draws. Fonts of the other kinds (unifont, bigfont) are no shape files here.
class KaShxShapeOutline
{
public:
  using Stroke = std::vector<KaGePoint2d>;

  // Takes the file's bytes; false, holding nothing, when they are no shape file or are cut short.
  bool read(std::string_view bytes);
  // Reads the shape file a text style names, found through the database's host (else as named); false
  // when it cannot be found, opened or read.
  bool load(const KaString& fileName, KaDbDatabase* pDb);

  // 0 when no shape has the name (case ignored).
  KaUInt16 numberOf(const KaString& name) const;
  // The height a shape of size 1 is drawn to, in shape units: the file's shape 0 says it for a font, else 1.
  double above() const;
  // The runs the pen draws with its point down, in shape units from the shape's start; false when the file
  // has no such shape. A definition that runs past its end stops there.
  bool strokes(KaUInt16 number, std::vector<Stroke>& strokes) const;

private:
  const std::string* find(KaUInt16 number) const;

  KaShxShapeNames m_file;
};

#endif
