#ifndef KA_DB_GS_LINK_REACTOR_MS_H
#define KA_DB_GS_LINK_REACTOR_MS_H

#include "KaDbObjectReactor.h"
#include "KaSmartPtr.h"

class KaDbObject;
class KaGsView;

// Ties one graphics view of a layout helper to the object whose view it shows (a viewport table record
// in model space): while attached the object names the view as its graphics view, and each change of the
// object is carried into the view.
class KA_EXPORT KaDbGsLinkReactorMS : public KaDbObjectReactor
{
public:
  virtual KaDbObjectId viewportObjectId() const { return m_objectId; }
  virtual KaGsView* viewPtr() const { return m_pView; }
  // The view on the device this reactor stands for; none while a paper viewport is erased.
  KaGsView* linkedView() const { return m_pView; }

  // A new reactor on the object, which from now on names the view; 5 (thrown) for no view or object.
  static KaSmartPtr<KaDbGsLinkReactorMS> attach(KaGsView* pView, KaDbObject* pObject);
  // Off the object again. When the object named this view it names the view of the link reactor that
  // stands first among its remaining ones, or none. Nothing when the object cannot be opened any more.
  void detach();

  // The object's view (and a viewport record's place on the device) into the view, unless it is erased.
  void modified(const KaDbObject* pObject) override;
  // The object is gone: nothing left to detach from.
  void goodbye(const KaDbObject* pObject) override;

protected:
  // On the object's reactors, naming the view.
  void link(KaGsView* pView, KaDbObject* pObject);

  KaGsView* m_pView = nullptr;
  KaDbObjectId m_objectId;
};

#endif
