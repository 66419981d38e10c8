/*
 * Changes a drawing's model-space or paper-space coordinate system as a unit, and undoes that
 * change from one record. Two constant tables of header-variable accessors let the same code serve
 * both spaces; the public setters differ only in the table they pass. Replay reads the old values
 * back and sends them through the ordinary setter path, so an undo notifies like an edit and,
 * where recording is on, leaves the record that reverses it.
 */
#include "KaDbDatabaseUcs.h"
#include "KaDbHeaderValueProtocol.h"
#include "KaDbUndoFiler.h"
#include "KaError.h"

namespace
{
constexpr KaInt16 kUcsOpcode = 7;
constexpr KaInt16 kPucsOpcode = 8;

// Both tables below are initialised by position, so the member order here must match theirs;
// swapping two members of the same type, such as xAxis and yAxis, would still compile and would
// exchange the axes.
struct UcsGroup
{
  const wchar_t* name;
  KaInt16 opcode;
  KaGePoint3d (KaDbHeaderVariables::*origin)() const;
  KaGeVector3d (KaDbHeaderVariables::*xAxis)() const;
  KaGeVector3d (KaDbHeaderVariables::*yAxis)() const;
  KaDbObjectId (KaDbHeaderVariables::*record)() const;
  KaInt16 (KaDbHeaderVariables::*view)() const;
  void (KaDbHeaderVariables::*setOrigin)(KaGePoint3d);
  void (KaDbHeaderVariables::*setXAxis)(KaGeVector3d);
  void (KaDbHeaderVariables::*setYAxis)(KaGeVector3d);
  void (KaDbHeaderVariables::*setRecord)(KaDbObjectId);
  void (KaDbHeaderVariables::*setView)(KaInt16);
};

const UcsGroup kModel{L"UCS",
                      kUcsOpcode,
                      &KaDbHeaderVariables::getUCSORG,
                      &KaDbHeaderVariables::getUCSXDIR,
                      &KaDbHeaderVariables::getUCSYDIR,
                      &KaDbHeaderVariables::getUCSNAME,
                      &KaDbHeaderVariables::getUCSORTHOVIEW,
                      &KaDbHeaderVariables::setUCSORG,
                      &KaDbHeaderVariables::setUCSXDIR,
                      &KaDbHeaderVariables::setUCSYDIR,
                      &KaDbHeaderVariables::setUCSNAME,
                      &KaDbHeaderVariables::setUCSORTHOVIEW};
const UcsGroup kPaper{L"PUCS",
                      kPucsOpcode,
                      &KaDbHeaderVariables::getPUCSORG,
                      &KaDbHeaderVariables::getPUCSXDIR,
                      &KaDbHeaderVariables::getPUCSYDIR,
                      &KaDbHeaderVariables::getPUCSNAME,
                      &KaDbHeaderVariables::getPUCSORTHOVIEW,
                      &KaDbHeaderVariables::setPUCSORG,
                      &KaDbHeaderVariables::setPUCSXDIR,
                      &KaDbHeaderVariables::setPUCSYDIR,
                      &KaDbHeaderVariables::setPUCSNAME,
                      &KaDbHeaderVariables::setPUCSORTHOVIEW};

// The five values change as one: one announcement under the group's name, one undo record.
bool setGroup(KaDbDatabase* pDb, const UcsGroup& g, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
              const KaGeVector3d& yAxis, const KaDbObjectId& record, KaDb::OrthographicView view)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  const KaDbHeaderVariables& h = *pImpl;
  // Equality of the geometry is written as a negated !=. One differing value is enough to go on,
  // and then all five are recorded and stored.
  if (!((h.*g.origin)() != origin) && !((h.*g.xAxis)() != xAxis) && !((h.*g.yAxis)() != yAxis) &&
      (h.*g.record)() == record && (h.*g.view)() == static_cast<KaInt16>(view))
    return false;
  const KaString name(g.name);
  pImpl->fire_headerSysVarWillChange(pDb, name);
  KaDbHeaderValueProtocol::fireSysVarWillChange(pDb, name);
  pDb->assertWriteEnabled(false, true);
  // Must run before the setters: h refers to the live variables, so later reads would record the
  // new values. If only the view changes, from 0 to 1, the record still holds the origin, both
  // axes and the record id, followed by the old view 0.
  if (KaDbUndoFiler* pFiler = pDb->undoFiler())
  {
    pFiler->wrClass(KaDbDatabase::desc());
    pFiler->wrInt16(g.opcode);
    pFiler->wrPoint3d((h.*g.origin)());
    pFiler->wrVector3d((h.*g.xAxis)());
    pFiler->wrVector3d((h.*g.yAxis)());
    pFiler->wrHardPointerId((h.*g.record)());
    pFiler->wrInt16((h.*g.view)());
  }
  (pImpl->*g.setOrigin)(origin);
  (pImpl->*g.setXAxis)(xAxis);
  (pImpl->*g.setYAxis)(yAxis);
  (pImpl->*g.setRecord)(record);
  (pImpl->*g.setView)(static_cast<KaInt16>(view));
  pImpl->fire_headerSysVarChanged(pDb, name);
  KaDbHeaderValueProtocol::fireSysVarChanged(pDb, name);
  return true;
}

void replayGroup(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, const UcsGroup& g)
{
  // The caller has already read the opcode. The named locals fix the reading order to the one
  // setGroup writes; as call arguments the reads could run in any order.
  const KaGePoint3d origin = pFiler->rdPoint3d();
  const KaGeVector3d xAxis = pFiler->rdVector3d();
  const KaGeVector3d yAxis = pFiler->rdVector3d();
  const KaDbObjectId record = pFiler->rdHardPointerId();
  const auto view = static_cast<KaDb::OrthographicView>(pFiler->rdInt16());
  setGroup(pDb, g, origin, xAxis, yAxis, record, view);
}
} // namespace

bool kadbSetUCS(KaDbDatabase* pDb, const KaGePoint3d& origin, const KaGeVector3d& xAxis, const KaGeVector3d& yAxis,
                const KaDbObjectId& ucsId, KaDb::OrthographicView view)
{
  return setGroup(pDb, kModel, origin, xAxis, yAxis, ucsId, view);
}

bool kadbSetPUCS(KaDbDatabase* pDb, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
                 const KaGeVector3d& yAxis, const KaDbObjectId& ucsId, KaDb::OrthographicView view)
{
  return setGroup(pDb, kPaper, origin, xAxis, yAxis, ucsId, view);
}

bool kadbReplayUcsUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode)
{
  // Returns before touching the filer, so the caller can offer the same record to another
  // replayer.
  if (opcode != kUcsOpcode && opcode != kPucsOpcode)
    return false;
  replayGroup(pDb, pFiler, opcode == kUcsOpcode ? kModel : kPaper);
  return true;
}
