#ifndef KA_DB_ANNOTATION_SCALE_VIEW_COLLECTION_H
#define KA_DB_ANNOTATION_SCALE_VIEW_COLLECTION_H

#include "KaDbAnnotationScaleCollectionImpl.h"
#include "KaDbObjectContextCollection.h"

#include <memory>

class KaDbDatabase;

// The run-time collection "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION" of a database: one context per scale of its list, by name.
class KA_EXPORT KaDbAnnotationScaleViewCollection : public KaDbObjectContextCollection
{
public:
  KA_DECLARE_MEMBERS(KaDbAnnotationScaleViewCollection);
  static KaSmartPtr<KaDbAnnotationScaleViewCollection> createObject(KaDbDatabase* pDb);

  KaDbAnnotationScaleViewCollection();

  KaString name() const override;
  // Without a current context: the drawing's current annotation scale; KaError 122 without a database.
  KaDbObjectContextPtr currentContext(const KaDbObject* pObject) const override;
  // 5 for no context or one without a name, 26 when none of its name is filed; CANNOSCALE stays.
  KaResult setCurrentContext(const KaDbObjectContext* pContext) override;
  // A context of a new name gets a scale object in the scale list; 5 for a context of another kind.
  KaResult addContext(const KaDbObjectContext* pContext) override;
  // 272 for the current scale, the drawing's CANNOSCALE and the unit scale; 26 for an unknown name.
  KaResult removeContext(const KaString& name) override;
  KaResult lockContext(const KaDbObjectContext* pContext) override;
  KaResult unlockContext() override;
  bool locked() const override;
  KaDbObjectContextPtr getContext(const KaString& name) const override;
  bool hasContext(const KaString& name) const override;
  KaSmartPtr<KaDbObjectContextCollectionIterator> newIterator() const override;

  KaDbAnnotationScaleCollectionImpl& record() { return *m_pImpl; }

private:
  std::unique_ptr<KaDbAnnotationScaleCollectionImpl> m_pImpl;
};

#endif
