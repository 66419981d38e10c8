/*
 * Turns drawing calls into a growing string of little-endian records. The object is world drawing,
 * geometry and traits in one, so a drawable handed to record calls back into it: accepted
 * primitives append a record each time, while traits other than markers are compared with m_traits
 * and appended only on change. Every record is framed by begin and end, which share m_recordStart
 * and so must not nest. m_transforms counts the open pushes so that they can be closed, and bytes
 * puts the header in front once record has returned.
 */
#include "KaProxyGraphicsWriter.h"

#include "KaDbDatabase.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaGiDrawable.h"

#include <cstring>

namespace
{
// Counts past this no reader takes as sound; a drawing this large is not kept as stored graphics.
constexpr int kMaxPoints = 0x1000000;
} // namespace

KaProxyGraphicsWriter::KaProxyGraphicsWriter(KaDbDatabase* pDb, KaDb::DwgVersion version)
    : m_pDb(pDb), m_version(version)
{
}

KaRxObject* KaProxyGraphicsWriter::context() const
{
  return m_pDb;
}

void KaProxyGraphicsWriter::record(const KaGiDrawable* pDrawable)
{
  if (!pDrawable)
    return;
  // setAttributes runs before the test, so an invisible drawable still leaves its trait records.
  // viewportDraw is asked only when worldDraw answers false.
  if (!(pDrawable->setAttributes(this) & KaGiDrawable::kDrawableIsInvisible) && !pDrawable->worldDraw(this))
    pDrawable->viewportDraw(this);
  // Every push is closed: a reader's own transform stays as it was after the drawing.
  while (m_transforms > 0)
    popModelTransform();
}

std::string KaProxyGraphicsWriter::bytes() const
{
  // Traits alone draw nothing: no picture.
  if (m_primitives == 0)
    return {};
  std::string out(8, '\0');
  // The total includes the header itself: a single circle record of 64 bytes gives 72 and a count
  // of 1.
  const KaUInt32 header[2] = {static_cast<KaUInt32>(8 + m_records.size()), m_count};
  for (int i = 0; i < 2; ++i)
    for (int b = 0; b < 4; ++b)
      out[i * 4 + b] = static_cast<char>((header[i] >> (8 * b)) & 0xFF);
  return out + m_records;
}

void KaProxyGraphicsWriter::begin(Opcode opcode)
{
  // Opcodes up to kRay are primitives, and kPolylineWithNormal is the one above them. Another
  // primitive with a high opcode has to be added here, or bytes would return nothing for a drawing
  // made only of it.
  if (opcode <= kRay || opcode == kPolylineWithNormal)
    ++m_primitives;
  m_recordStart = m_records.size();
  putInt32(0); // the size, known at the end
  putInt32(opcode);
}

void KaProxyGraphicsWriter::end()
{
  // Measured from the record's start, the size covers its own four bytes and the opcode, so a pop
  // without values is 8.
  const KaUInt32 size = static_cast<KaUInt32>(m_records.size() - m_recordStart);
  for (int b = 0; b < 4; ++b)
    m_records[m_recordStart + b] = static_cast<char>((size >> (8 * b)) & 0xFF);
  ++m_count;
}

void KaProxyGraphicsWriter::putInt32(KaInt32 value)
{
  const KaUInt32 v = static_cast<KaUInt32>(value);
  for (int b = 0; b < 4; ++b)
    m_records.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
}

void KaProxyGraphicsWriter::putDouble(double value)
{
  KaUInt64 v = 0;
  // The bit pattern is taken as an integer and split by shifts, which gives the same bytes
  // whatever the host's byte order.
  std::memcpy(&v, &value, sizeof v);
  for (int b = 0; b < 8; ++b)
    m_records.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
}

void KaProxyGraphicsWriter::putPoint(const KaGePoint3d& point)
{
  putDouble(point.x);
  putDouble(point.y);
  putDouble(point.z);
}

void KaProxyGraphicsWriter::putVector(const KaGeVector3d& vector)
{
  putDouble(vector.x);
  putDouble(vector.y);
  putDouble(vector.z);
}

void KaProxyGraphicsWriter::putPoints(int count, const KaGePoint3d* points)
{
  putInt32(count);
  for (int i = 0; i < count; ++i)
    putPoint(points[i]);
}

bool KaProxyGraphicsWriter::polyline(int count, const KaGePoint3d* points, const KaGeVector3d* pNormal)
{
  // Tested before begin, so refused input leaves no partial record. The answer is false whether or
  // not a record was written.
  if (count < 2 || count > kMaxPoints || !points)
    return false;
  // The normal follows the points only under its own opcode, which is how the reader knows that 24
  // more bytes belong to it. Two points take 8 + 4 + 48 = 60 bytes, or 84 with a normal.
  begin(pNormal ? kPolylineWithNormal : kPolyline);
  putPoints(count, points);
  if (pNormal)
    putVector(*pNormal);
  end();
  return false;
}

bool KaProxyGraphicsWriter::polygon(int count, const KaGePoint3d* points)
{
  if (count < 3 || count > kMaxPoints || !points)
    return false;
  begin(kPolygon);
  putPoints(count, points);
  end();
  return false;
}

bool KaProxyGraphicsWriter::mesh(int rows, int columns, const KaGePoint3d* pVertices)
{
  // The division holds rows * columns to the limit without overflow: 5000 columns allow 16777216 /
  // 5000 = 3355 rows.
  if (rows < 1 || columns < 1 || rows > kMaxPoints / columns || !pVertices)
    return false;
  begin(kMesh);
  putInt32(rows);
  putInt32(columns);
  for (int i = 0; i < rows * columns; ++i)
    putPoint(pVertices[i]);
  putInt32(0); // no edge, face or vertex data
  end();
  return false;
}

bool KaProxyGraphicsWriter::circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal)
{
  begin(kCircle);
  putPoint(center);
  putDouble(radius);
  putVector(normal);
  end();
  return false;
}

bool KaProxyGraphicsWriter::circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                                        const KaGeVector3d& startVector, double sweepAngle)
{
  begin(kCircularArc);
  putPoint(center);
  putDouble(radius);
  putVector(normal);
  putVector(startVector);
  putDouble(sweepAngle);
  putInt32(0); // an open arc
  end();
  return false;
}

bool KaProxyGraphicsWriter::xline(const KaGePoint3d& firstPoint, const KaGePoint3d& secondPoint)
{
  begin(kXline);
  putPoint(firstPoint);
  putPoint(secondPoint);
  end();
  return false;
}

bool KaProxyGraphicsWriter::ray(const KaGePoint3d& basePoint, const KaGePoint3d& throughPoint)
{
  begin(kRay);
  putPoint(basePoint);
  putPoint(throughPoint);
  end();
  return false;
}

bool KaProxyGraphicsWriter::pushModelTransform(const KaGeMatrix3d& xform)
{
  begin(kPushModelTransform);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      putDouble(xform(row, col));
  end();
  ++m_transforms;
  return false;
}

bool KaProxyGraphicsWriter::popModelTransform()
{
  // A pop without its push would undo the reader's own transform.
  if (m_transforms == 0)
    return false;
  begin(kPopModelTransform);
  end();
  --m_transforms;
  return false;
}

bool KaProxyGraphicsWriter::draw(const KaGiDrawable* pDrawable)
{
  if (!pDrawable)
    return false;
  // The inner drawable writes into the same records and state as the outer one, so traits and open
  // pushes are noted before it runs.
  const Traits before = m_traits;
  const int transforms = m_transforms;
  if (!(pDrawable->setAttributes(this) & KaGiDrawable::kDrawableIsInvisible) && !pDrawable->worldDraw(this))
    pDrawable->viewportDraw(this);
  // Closes down to the outer depth and not to zero, so transforms the outer drawable has open stay
  // in force.
  while (m_transforms > transforms)
    popModelTransform();
  restore(before);
  return false;
}

void KaProxyGraphicsWriter::traitInt32(std::optional<KaInt32>& last, Opcode opcode, KaInt32 value)
{
  // An empty optional equals no value, so the first setting of a trait is written even when it is
  // 0. last refers to a member of m_traits and changes only once the record is complete.
  if (last == value)
    return;
  begin(opcode);
  putInt32(value);
  end();
  last = value;
}

void KaProxyGraphicsWriter::traitDouble(std::optional<double>& last, Opcode opcode, double value)
{
  // A NaN equals nothing, itself included, so it is written each time it is set.
  if (last == value)
    return;
  begin(opcode);
  putDouble(value);
  end();
  last = value;
}

void KaProxyGraphicsWriter::restore(const Traits& before)
{
  // Only what was set before can be put back; what the inner drawable set first stays.
  if (before.color && before.color != m_traits.color)
    {
    KaCmEntityColor color;
    color.setColor(*before.color);
    setTrueColor(color);
  }
  // Each call compares with the present value, so a trait the inner drawable left alone adds no
  // record. If layer 2 was in force and the inner drawable chose 5, a record for 2 follows.
  if (before.layer)
    traitInt32(m_traits.layer, kLayer, *before.layer);
  if (before.linetype)
    traitInt32(m_traits.linetype, kLinetype, *before.linetype);
  if (before.lineWeight)
    traitInt32(m_traits.lineWeight, kLineWeight, *before.lineWeight);
  if (before.fill)
    traitInt32(m_traits.fill, kFill, *before.fill);
  if (before.linetypeScale)
    traitDouble(m_traits.linetypeScale, kLinetypeScale, *before.linetypeScale);
  if (before.thickness)
    traitDouble(m_traits.thickness, kThickness, *before.thickness);
}

void KaProxyGraphicsWriter::setTrueColor(const KaCmEntityColor& color)
{
  // The full colour is compared and kept for either record form, so restore can rebuild it even
  // when only the index was written.
  if (m_traits.color == color.color())
    return;
  if (m_version >= KaDb::kDHL_2004)
  {
    begin(kTrueColor);
    putInt32(static_cast<KaInt32>(color.color()));
  }
  else
  {
    begin(kColor);
    putInt32(color.colorIndex());
  }
  end();
  m_traits.color = color.color();
}

KaInt32 KaProxyGraphicsWriter::tableIndex(const KaDbObjectId& tableId, const KaDbObjectId& recordId,
                                          std::map<KaDbObjectId, KaInt32>& cache)
{
  if (recordId.isNull() || tableId.isNull())
    return -1;
  // The numbers are kept after the first reading, so the table should not change while drawables
  // are recorded. If the table cannot be opened, the cache stays empty and the next call tries
  // again.
  if (cache.empty())
  {
    KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.openObject(KaDb::kForRead).get());
    if (!pTable)
      return -1;
    // ByLayer and ByBlock have numbers of their own and take no place among the linetypes.
    const bool linetypes = tableId == m_pDb->getLinetypeTableId();
    const KaDbObjectId byLayer = linetypes ? m_pDb->getLinetypeByLayerId() : KaDbObjectId();
    const KaDbObjectId byBlock = linetypes ? m_pDb->getLinetypeByBlockId() : KaDbObjectId();
    if (linetypes)
    {
      cache[byLayer] = kLinetypeByLayer;
      cache[byBlock] = kLinetypeByBlock;
    }
    // An iteration over ByBlock, ByLayer, A, B gives A 0 and B 1. KaProxyGraphicsReader::recordAt
    // counts the same way; a change on one side only would make stored positions name other
    // linetypes.
    KaInt32 index = 0;
    for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
      if (const KaDbObjectId id = it->getRecordId(); !linetypes || (id != byLayer && id != byBlock))
        cache[id] = index++;
  }
  const auto it = cache.find(recordId);
  return it == cache.end() ? -1 : it->second;
}

void KaProxyGraphicsWriter::setLayer(const KaDbObjectId& layerId)
{
  // tableIndex uses m_pDb unchecked once both ids are set, so the database is tested here.
  if (!m_pDb)
    return;
  const KaInt32 index = tableIndex(m_pDb->getLayerTableId(), layerId, m_layers);
  // A layer that is not found writes nothing, and the layer written last stays in force.
  if (index >= 0)
    traitInt32(m_traits.layer, kLayer, index);
}

void KaProxyGraphicsWriter::setLineType(const KaDbObjectId& linetypeId)
{
  if (!m_pDb)
    return;
  const KaInt32 index = tableIndex(m_pDb->getLinetypeTableId(), linetypeId, m_linetypes);
  // ByLayer and ByBlock pass this test too, as their special numbers are positive; only -1 is
  // dropped.
  if (index >= 0)
    traitInt32(m_traits.linetype, kLinetype, index);
}

void KaProxyGraphicsWriter::setLineTypeScale(double scale)
{
  traitDouble(m_traits.linetypeScale, kLinetypeScale, scale);
}

void KaProxyGraphicsWriter::setLineWeight(KaDb::LineWeight lineWeight)
{
  // For earlier versions the value never reaches m_traits, so restore writes no lineweight either.
  if (m_version >= KaDb::kDHL_2000)
    traitInt32(m_traits.lineWeight, kLineWeight, static_cast<KaInt32>(lineWeight));
}

void KaProxyGraphicsWriter::setThickness(double thickness)
{
  traitDouble(m_traits.thickness, kThickness, thickness);
}

void KaProxyGraphicsWriter::setFillType(FillType type)
{
  // Any type but kGiFillAlways is stored as 0, which the reader turns into kGiFillNever.
  traitInt32(m_traits.fill, kFill, type == kGiFillAlways ? 1 : 0);
}

void KaProxyGraphicsWriter::setSelectionMarker(std::intptr_t marker)
{
  // Markers are no state: each one marks what follows.
  begin(kMarker);
  // m_traits has no place for a marker, so restore does not bring an earlier one back after an
  // inner drawable.
  putInt32(static_cast<KaInt32>(marker));
  end();
}
