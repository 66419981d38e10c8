#ifndef KA_GS_LAYOUT_HELPER_INT_H
#define KA_GS_LAYOUT_HELPER_INT_H

#include "KaDbDatabaseReactor.h"
#include "KaGsDevice.h"
#include "KaGsModel.h"

class KaDbDatabase;

// A layout helper's hold on its drawing: the drawing of the device's drawing context, the Gs model it
// shares with the drawing's other helpers, and a watch that tells the model (or, without one, the
// device) of every object added, changed, erased or brought back.
class KA_EXPORT KaGsLayoutHelperInt : public KaDbDatabaseReactor
{
public:
  KaGsLayoutHelperInt() = default;
  KaGsLayoutHelperInt(const KaGsLayoutHelperInt&) = delete;
  KaGsLayoutHelperInt& operator=(const KaGsLayoutHelperInt&) = delete;
  ~KaGsLayoutHelperInt() override;

  // Bound to the drawing of the device's drawing context; no context, or one of no drawing, binds nothing.
  void init(KaGsDevice* pDevice);
  // Lets go of the drawing and the model.
  void unbind();
  // The watch goes after the drawing's other reactors, so that the helper's own following of a change (its
  // views, the viewports it takes in) comes before the model hears of it.
  void reattach();
  KaDbDatabase* database() const { return m_pDb; }
  KaGsModel* gsModel() const { return m_pModel.get(); }

  // The model's way to open an object by id: for reading, null when it does not open.
  static KaSmartPtr<KaGiDrawable> openDrawable(KaDbStub* pId);

  void addRef() override {}
  void release() override {}
  long numRefs() const override { return 1; }
  void objectAppended(const KaDbDatabase* pDb, const KaDbObject* pObject) override;
  void objectModified(const KaDbDatabase* pDb, const KaDbObject* pObject) override;
  void objectErased(const KaDbDatabase* pDb, const KaDbObject* pObject, bool erased) override;
  void goodbye(const KaDbDatabase* pDb) override;
  // Fewer or more viewports may be drawn: the device draws anew.
  void headerSysVar_MAXACTVP_Changed(const KaDbDatabase* pDb) override;

private:
  KaDbDatabase* m_pDb = nullptr;
  KaGsDevice* m_pDevice = nullptr;
  KaGsModelPtr m_pModel;
};

#endif
