/*
 * Passes each value an object writes straight on to the group writer, adding a handle or nulling a
 * reference on the way. Each wr method first calls before(), which may put out a pending group 5,
 * then makes its writer call; a group written around before() would land between a record's name
 * and its handle. Text goes through the shared code page, and references are checked against the
 * caller's set of left-out objects. The writer, code page, set and handle counter are held as
 * plain pointers, so they must outlive their use here.
 */
#include "KaDxfOutFiler.h"
#include "KaDbDatabase.h"
#include "KaDbStub.h"
#include "KaDxfGroupWriter.h"


KaDxfOutFiler::KaDxfOutFiler(KaDbDatabase* pDb, KaDb::DwgVersion version, KaDxfGroupWriter* pWriter,
                             KaDxfCodePage* pCodePage)
    : m_pDb(pDb), m_version(version), m_pWriter(pWriter), m_pCodePage(pCodePage)
{
}

KaDxfOutFiler::~KaDxfOutFiler() = default;

void KaDxfOutFiler::addRef()
{
  ++m_refs;
}

void KaDxfOutFiler::release()
{
  // The count starts at 1 for the creator, so a filer whose count can reach 0 must have been made
  // with new.
  if (--m_refs == 0)
    delete this;
}

long KaDxfOutFiler::numRefs() const
{
  return m_refs;
}

KaDb::DwgVersion KaDxfOutFiler::dwgVersion(KaDb::MaintReleaseVer* pMaint) const
{
  if (pMaint)
    *pMaint = KaDb::kMRelease0;
  return m_version;
}

int KaDxfOutFiler::precision() const
{
  return m_pWriter->precision();
}

void KaDxfOutFiler::setPrecision(int decimalPlaces)
{
  m_pWriter->setPrecision(decimalPlaces);
}

bool KaDxfOutFiler::leavesOut(const KaDbObjectId& id) const
{
  // Matched by stub pointer, not by handle value. With no set given, or for a null id, the answer
  // is false.
  return m_pLeftOut && !id.isNull() && m_pLeftOut->count(static_cast<KaDbStub*>(id)) > 0;
}

KaUInt64 KaDxfOutFiler::tell() const
{
  return m_pWriter->bytesWritten();
}

void KaDxfOutFiler::wrName(int code, const KaString& value)
{
  KaDxfOutFiler::wrString(code, value); // named: no second dispatch (a layer name for every entity)
}

void KaDxfOutFiler::wrString(int code, const KaString& value)
{
  before(code);
  // Short ASCII text (names, subclass markers: most of what objects write) is the same in every code
  // page: the writer puts it out without the conversion.
  m_pWriter->writeText(code, value, *m_pCodePage);
  // Set only after the name is out, so the handle follows it. With the counter at 0x2A, a "VERTEX"
  // name followed by group 8 gives 0, then 5 with 2A, then 8, and leaves the counter at 0x2B.
  if (code == 0 && m_pNextHandle)
    m_wantsHandle = true;
}

void KaDxfOutFiler::handOut(int code)
{
  // Cleared first, so a record gets at most one handle.
  m_wantsHandle = false;
  // A group 5 coming next is the record's own handle: none is made up and the counter stays put.
  if (code != 5)
    m_pWriter->writeHandle(5, (*m_pNextHandle)++);
}

void KaDxfOutFiler::wrBool(int code, bool value)
{
  before(code);
  m_pWriter->writeInteger(code, value ? 1 : 0);
}
void KaDxfOutFiler::wrInt8(int code, KaInt8 value)
{
  before(code);
  m_pWriter->writeInteger(code, value);
}
void KaDxfOutFiler::wrUInt8(int code, KaUInt8 value)
{
  before(code);
  m_pWriter->writeInteger(code, value);
}
void KaDxfOutFiler::wrInt16(int code, KaInt16 value)
{
  before(code);
  m_pWriter->writeInteger(code, value);
}
void KaDxfOutFiler::wrUInt16(int code, KaUInt16 value)
{
  before(code);
  // Goes out as the signed number of the same 16 bits: 65535 is written as -1, while 32767 and
  // below are unchanged.
  m_pWriter->writeInteger(code, static_cast<KaInt16>(value));
}
void KaDxfOutFiler::wrInt32(int code, KaInt32 value)
{
  before(code);
  m_pWriter->writeInteger(code, value);
}
void KaDxfOutFiler::wrUInt32(int code, KaUInt32 value)
{
  before(code);
  // Same wrap at 32 bits: 4294967295 becomes -1.
  m_pWriter->writeInteger(code, static_cast<KaInt32>(value));
}
void KaDxfOutFiler::wrInt64(int code, KaInt64 value)
{
  before(code);
  m_pWriter->writeInteger(code, value);
}
void KaDxfOutFiler::wrUInt64(int code, KaUInt64 value)
{
  before(code);
  m_pWriter->writeInteger(code, static_cast<KaInt64>(value));
}

void KaDxfOutFiler::wrHandle(int code, const KaDbHandle& value)
{
  before(code);
  m_pWriter->writeHandle(code, static_cast<KaUInt64>(value));
}

void KaDxfOutFiler::wrObjectId(int code, const KaDbObjectId& value)
{
  before(code);
  // A reference to an object the write leaves out goes with it (an owner, a history, a proxy's
  // reference keep their place as none).
  const KaDbStub* pStub = value;
  if (!pStub || (m_pLeftOut && !m_pLeftOut->empty() && leavesOut(value)))
  {
    // The group is still written, with handle 0, so the order and number of groups don't depend on
    // what is left out.
    m_pWriter->writeHandle(code, 0);
    return;
  }
  // The stub's handle in place unless it is redirected (an owner for every object).
  const KaDbHandle& handle = pStub->isSet(kStubRedirected) ? value.getHandle() : pStub->getHandle();
  m_pWriter->writeHandle(code, static_cast<KaUInt64>(handle));
}

void KaDxfOutFiler::wrAngle(int code, double value, int precision)
{
  before(code);
  m_pWriter->writeReal(code, value, precision);
}

void KaDxfOutFiler::wrDouble(int code, double value, int precision)
{
  before(code);
  m_pWriter->writeReal(code, value, precision);
}

void KaDxfOutFiler::wrPoint2d(int code, const KaGePoint2d& value, int precision)
{
  before(code);
  const double values[] = {value.x, value.y};
  m_pWriter->writeReals(code, values, 2, precision);
}

void KaDxfOutFiler::wrPoint3d(int code, const KaGePoint3d& value, int precision)
{
  before(code);
  const double values[] = {value.x, value.y, value.z};
  m_pWriter->writeReals(code, values, 3, precision);
}

void KaDxfOutFiler::wrVector2d(int code, const KaGeVector2d& value, int precision)
{
  before(code);
  const double values[] = {value.x, value.y};
  m_pWriter->writeReals(code, values, 2, precision);
}

void KaDxfOutFiler::wrVector3d(int code, const KaGeVector3d& value, int precision)
{
  before(code);
  const double values[] = {value.x, value.y, value.z};
  m_pWriter->writeReals(code, values, 3, precision);
}

void KaDxfOutFiler::wrScale3d(int code, const KaGeScale3d& value, int precision)
{
  before(code);
  const double values[] = {value.sx, value.sy, value.sz};
  m_pWriter->writeReals(code, values, 3, precision);
}

void KaDxfOutFiler::wrBinaryChunk(int code, const KaUInt8* pBuffer, KaUInt32 nBytes)
{
  before(code);
  // A null buffer counts as empty whatever nBytes says, and the writer is still called for the
  // group.
  m_pWriter->writeBinary(code, std::string_view(reinterpret_cast<const char*>(pBuffer), pBuffer ? nBytes : 0));
}
