/*
 * Replays a byte buffer of sized records as calls on a world drawing. draw reads the eight-byte
 * header, then walks the records and gives each one a Values cursor limited to its own bytes. A
 * case that takes values reads them first and calls the drawing only while the cursor is still
 * good. Layer and linetype positions go through recordAt, whose lists are filled on first need and
 * kept for later draw calls on the same reader.
 */
#include "KaProxyGraphicsReader.h"

#include "KaCmEntityColor.h"
#include "KaDbDatabase.h"
#include "KaDbHeaderTypes.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaGiWorldDraw.h"
#include "KaProxyGraphicsWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using Writer = KaProxyGraphicsWriter;

// A cursor over one record's values; reading past its end marks it bad and gives zeros.
class Values
{
public:
  Values(const KaUInt8* p, std::size_t size) : m_p(p), m_size(size) {}
  bool bad() const { return m_bad; }
  std::size_t left() const { return m_size - m_at; }

  KaInt32 int32()
  {
    if (left() < 4)
      return fail();
    KaUInt32 v = 0;
    // Built from single bytes, low one first, so neither alignment nor the host's byte order
    // matters.
    for (int b = 0; b < 4; ++b)
      v |= KaUInt32(m_p[m_at + b]) << (8 * b);
    m_at += 4;
    return static_cast<KaInt32>(v);
  }
  double real()
  {
    if (left() < 8)
      return fail();
    KaUInt64 v = 0;
    for (int b = 0; b < 8; ++b)
      v |= KaUInt64(m_p[m_at + b]) << (8 * b);
    m_at += 8;
    double d = 0.0;
    // Copies the bit pattern; a cast of v would convert its numeric value instead.
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  KaGePoint3d point()
  {
    // Separate declarators are evaluated left to right; as arguments of an ordinary call the three
    // reads would have no fixed order.
    const double x = real(), y = real(), z = real();
    return {x, y, z};
  }
  KaGeVector3d vector()
  {
    const double x = real(), y = real(), z = real();
    return {x, y, z};
  }
  // A count of points that the record can still hold (24 bytes each); -1 when it cannot.
  int pointCount(KaInt32 count)
  {
    // Dividing what is left, rather than multiplying the count, cannot overflow. With 50 bytes
    // left, 2 points pass and 3 fail. The check runs before points reserves memory, so a false
    // count cannot ask for a huge block.
    if (count < 0 || static_cast<std::size_t>(count) > left() / 24)
    {
      fail();
      return -1;
    }
    return count;
  }
  std::vector<KaGePoint3d> points(int count)
  {
    std::vector<KaGePoint3d> out;
    if (count < 0)
      return out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
      out.push_back(point());
    return out;
  }

private:
  int fail()
  {
    m_bad = true;
    // With nothing left, each later read fails too, so a case can read all its values and test bad
    // once. The 0 returned becomes 0.0 in real.
    m_at = m_size;
    return 0;
  }

  const KaUInt8* m_p;
  std::size_t m_size;
  std::size_t m_at = 0;
  bool m_bad = false;
};

KaUInt32 rawUInt32(const KaUInt8* p)
{
  return KaUInt32(p[0]) | KaUInt32(p[1]) << 8 | KaUInt32(p[2]) << 16 | KaUInt32(p[3]) << 24;
}
} // namespace

KaProxyGraphicsReader::KaProxyGraphicsReader(KaDbDatabase* pDb) : m_pDb(pDb) {}

KaDbObjectId KaProxyGraphicsReader::recordAt(const KaDbObjectId& tableId, KaInt32 index,
                                             std::vector<KaDbObjectId>& cache) const
{
  // Needs a database, so draw calls this only when m_pDb is set. The two special numbers count
  // only for the linetype table; in the layer table 32767 is a plain position.
  const bool linetypes = tableId == m_pDb->getLinetypeTableId();
  if (linetypes && index == KaProxyGraphicsWriter::kLinetypeByLayer)
    return m_pDb->getLinetypeByLayerId();
  if (linetypes && index == KaProxyGraphicsWriter::kLinetypeByBlock)
    return m_pDb->getLinetypeByBlockId();
  // An empty list means not read yet. Positions follow the iterator's order with ByLayer and
  // ByBlock left out, as KaProxyGraphicsWriter::tableIndex counts them, so the two must change
  // together.
  if (cache.empty() && !tableId.isNull())
    if (KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.openObject(KaDb::kForRead).get()))
      for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
        if (const KaDbObjectId id = it->getRecordId();
            !linetypes || (id != m_pDb->getLinetypeByLayerId() && id != m_pDb->getLinetypeByBlockId()))
          cache.push_back(id);
  // A null id stands for a position outside the table; draw then leaves the trait as it was.
  return index >= 0 && static_cast<std::size_t>(index) < cache.size() ? cache[index] : KaDbObjectId();
}

KaResult KaProxyGraphicsReader::draw(const KaUInt8* pData, std::size_t size, KaGiWorldDraw* pWorldDraw)
{
  // Tested before the pointers, so empty input with null arguments still answers eOk.
  if (size == 0)
    return eOk;
  if (!pData || !pWorldDraw)
    return eNullObjectPointer;
  if (size < 8)
    return eInvalidInput;
  const KaUInt32 total = rawUInt32(pData);
  const KaUInt32 count = rawUInt32(pData + 4);
  // A total past the bytes is a cut picture: what is there is drawn, and the cut is reported.
  const std::size_t end = std::min<std::size_t>(total, size);
  // A total below the header's own eight bytes is refused, which also keeps end - at from wrapping
  // in the loop.
  if (end < 8)
    return eInvalidInput;
  KaGiGeometry& geometry = pWorldDraw->geometry();
  KaGiSubEntityTraits& traits = pWorldDraw->subEntityTraits();
  std::size_t at = 8;
  int pushed = 0;
  bool sound = total <= size;
  // The record count and the bytes both limit the walk. An abort stops it without turning the
  // result into an error.
  for (KaUInt32 n = 0; n < count && !pWorldDraw->regenAbort(); ++n)
  {
    if (end - at < 8)
    {
      sound = false;
      break;
    }
    const KaUInt32 recordSize = rawUInt32(pData + at);
    const KaInt32 opcode = static_cast<KaInt32>(rawUInt32(pData + at + 4));
    // A size under 8 would not cover the size and opcode themselves, and a size of 0 would keep
    // the walk in place. Once this test fails, the start of the next record is unknown, so the
    // walk ends.
    if (recordSize < 8 || recordSize > end - at)
    {
      sound = false;
      break;
    }
    Values v(pData + at + 8, recordSize - 8);
    // Moved on before the switch, so the next record is found however many values the case reads.
    at += recordSize;
    switch (opcode)
    {
    case Writer::kCircle: {
      const KaGePoint3d center = v.point();
      const double radius = v.real();
      const KaGeVector3d normal = v.vector();
      if (!v.bad())
        geometry.circle(center, radius, normal);
      break;
    }
    case Writer::kCircularArc: {
      const KaGePoint3d center = v.point();
      const double radius = v.real();
      const KaGeVector3d normal = v.vector();
      const KaGeVector3d start = v.vector();
      const double sweep = v.real();
      if (!v.bad())
        geometry.circularArc(center, radius, normal, start, sweep);
      break;
    }
    case Writer::kPolyline:
    case Writer::kPolygon:
    case Writer::kPolylineWithNormal: {
      // The count is read first, so pointCount measures only what follows it. A count that does
      // not fit becomes -1, points then gives an empty vector, and the bad cursor prevents the
      // drawing call.
      const int pointCount = v.pointCount(v.int32());
      const std::vector<KaGePoint3d> points = v.points(pointCount);
      KaGeVector3d normal;
      if (opcode == Writer::kPolylineWithNormal)
        normal = v.vector();
      // A sound record with fewer than two points is skipped without spoiling the result.
      if (v.bad() || pointCount < 2)
        break;
      if (opcode == Writer::kPolygon)
        geometry.polygon(pointCount, points.data());
      else
        geometry.polyline(pointCount, points.data(), opcode == Writer::kPolylineWithNormal ? &normal : nullptr);
      break;
    }
    case Writer::kMesh: {
      const KaInt32 rows = v.int32();
      const KaInt32 columns = v.int32();
      // Two divisions avoid an overflow in rows * columns. With 100 bytes left and 2 columns, 100
      // / 24 = 4 and 4 / 2 = 2, so 2 rows pass and 3 fail. Bytes after the points, such as the
      // closing zero the writer adds, stay unread.
      if (rows < 1 || columns < 1 || rows > KaInt32(v.left() / 24) / columns)
      {
        sound = false;
        break;
      }
      const std::vector<KaGePoint3d> points = v.points(rows * columns);
      if (!v.bad())
        geometry.mesh(rows, columns, points.data());
      break;
    }
    case Writer::kXline:
    case Writer::kRay: {
      const KaGePoint3d first = v.point();
      const KaGePoint3d second = v.point();
      if (v.bad())
        break;
      if (opcode == Writer::kXline)
        geometry.xline(first, second);
      else
        geometry.ray(first, second);
      break;
    }
    case Writer::kColor: {
      const KaInt32 index = v.int32();
      if (v.bad())
        break;
      KaCmEntityColor color;
      color.setColorIndex(static_cast<KaInt16>(index));
      traits.setTrueColor(color);
      break;
    }
    case Writer::kTrueColor: {
      const KaInt32 value = v.int32();
      if (v.bad())
        break;
      KaCmEntityColor color;
      color.setColor(static_cast<KaUInt32>(value));
      traits.setTrueColor(color);
      break;
    }
    case Writer::kLayer:
    case Writer::kLinetype: {
      const KaInt32 index = v.int32();
      // Even without a database the number is read first, so a record too short for it is still
      // reported.
      if (v.bad() || !m_pDb)
        break;
      const bool layer = opcode == Writer::kLayer;
      const KaDbObjectId id = layer ? recordAt(m_pDb->getLayerTableId(), index, m_layers)
                                    : recordAt(m_pDb->getLinetypeTableId(), index, m_linetypes);
      if (id.isNull())
        break;
      if (layer)
        traits.setLayer(id);
      else
        traits.setLineType(id);
      break;
    }
    case Writer::kMarker: {
      const KaInt32 marker = v.int32();
      if (!v.bad())
        traits.setSelectionMarker(marker);
      break;
    }
    case Writer::kFill: {
      const KaInt32 on = v.int32();
      if (!v.bad())
        traits.setFillType(on ? KaGiSubEntityTraits::kGiFillAlways : KaGiSubEntityTraits::kGiFillNever);
      break;
    }
    case Writer::kLineWeight: {
      const KaInt32 weight = v.int32();
      if (!v.bad())
        traits.setLineWeight(static_cast<KaDb::LineWeight>(weight));
      break;
    }
    case Writer::kLinetypeScale:
    case Writer::kThickness: {
      const double value = v.real();
      if (v.bad() || !std::isfinite(value))
        break;
      if (opcode == Writer::kLinetypeScale)
        traits.setLineTypeScale(value);
      else
        traits.setThickness(value);
      break;
    }
    case Writer::kPushModelTransform: {
      KaGeMatrix3d xform;
      // Row by row, the order in which the writer's pushModelTransform stores the values.
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
          xform(row, col) = v.real();
      if (v.bad())
        break;
      geometry.pushModelTransform(xform);
      ++pushed;
      break;
    }
    case Writer::kPopModelTransform:
      // Never below what this picture pushed: the drawer's own transforms are not ours to pop.
      if (pushed > 0)
      {
        geometry.popModelTransform();
        --pushed;
      }
      break;
    default:
      break; // kinds the drawing has no primitive for
    }
    // A bad record spoils the result but not the walk, since the next start came from the record's
    // size and not from the cursor.
    if (v.bad())
      sound = false;
  }
  // Pushes the picture left open are closed here even after an early end of the walk, so the
  // caller gets its transform stack back at the same depth.
  while (pushed-- > 0)
    geometry.popModelTransform();
  return sound ? eOk : eInvalidInput;
}
