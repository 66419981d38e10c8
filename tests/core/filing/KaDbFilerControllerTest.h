#ifndef KA_DB_FILER_CONTROLLER_TEST_H
#define KA_DB_FILER_CONTROLLER_TEST_H

#include "KaDbFilerController.h"
#include "KaFilingTestCore.h"
#include "KaMemoryDwgFiler.h"
#include "KaRxObjectImpl.h"

// A controller as the file module derives one: it sets the file's version and flags itself.
class KaTestFilerController : public KaDbFilerController
{
public:
  ~KaTestFilerController() override { ++s_destroyed; }
  KaSmartPtr<KaDbObject> loadObject(KaUInt64) override { throw KaError(eNotImplementedYet); }
  using KaDbFilerController::loadObject;

  void setVersion(KaDb::DwgVersion version, KaDb::MaintReleaseVer maint)
  {
    m_dwgVersion = version;
    m_maintReleaseVer = maint;
  }
  void setPartiallyOpened(bool on) { m_partiallyOpened = on; }
  void setOldInt64(bool on) { m_oldInt64 = on; }

  static KaSmartPtr<KaTestFilerController> create()
  {
    return KaRxObjectImpl<KaTestFilerController>::createObject();
  }
  static inline int s_destroyed = 0;
};

// A binary filer of a load: everything it is asked about the drawing comes from its controller.
class KaControlledFilerBase : public KaMemoryDwgFilerBase
{
public:
  KaDbFilerController* controller() const override { return m_pController; }
  void setController(KaDbFilerController* pController) override { m_pController = pController; }

private:
  KaDbFilerController* m_pController = nullptr;
};
using KaControlledFiler = KaStaticRxObject<KaControlledFilerBase>;

#endif
