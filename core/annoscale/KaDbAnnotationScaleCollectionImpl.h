#ifndef KA_DB_ANNOTATION_SCALE_COLLECTION_IMPL_H
#define KA_DB_ANNOTATION_SCALE_COLLECTION_IMPL_H

#include "KaDbObjectContext.h"
#include "KaDbObjectId.h"

#include <map>

class KaDbDatabase;
class KaDbObject;
class KaDbScale;

// The record of an annotation scale collection: its database, current context and the contexts by name.
class KA_EXPORT KaDbAnnotationScaleCollectionImpl
{
public:
  using Contexts = std::map<KaString, KaDbObjectContextPtr>;

  // view: the record of the view collection, which holds views only.
  KaDbAnnotationScaleCollectionImpl(KaDbDatabase* pDb, bool view) : m_pDb(pDb), m_view(view) {}

  // The class a context of the collection must belong to.
  KaRxClass* annotationContextClass() const;
  // A new context of that class.
  KaDbObjectContextPtr newContext() const;

  KaDbObjectContextPtr currentContext() const;
  KaResult setCurrentContext(const KaDbObjectContext* pContext);
  // Files the context and makes a scale object for it in the scale list (unit scale as asked).
  KaResult add(const KaDbObjectContext* pContext, bool unitScale);
  KaResult remove(const KaString& name);
  // A context for the scale object, unless one of its name is filed.
  void addForScale(const KaDbScale* pScale);
  KaDbObjectContextPtr get(const KaString& name) const;
  // Files the context under its name, replacing one there.
  void file(const KaString& name, const KaDbObjectContextPtr& pContext) { m_contexts[name] = pContext; }
  void unfile(const KaString& name) { m_contexts.erase(name); }
  const Contexts& contexts() const { return m_contexts; }
  // Whether the collection took in its drawing's scale list; later the scales keep it in step.
  bool filled() const { return m_filled; }
  void setFilled() { m_filled = true; }
  // The scale's context is no longer current: the current one is found again when next asked for.
  void forgetCurrentOf(const KaDbObjectId& scaleId);
  KaDbDatabase* database() const { return m_pDb; }

  // The scale list of the database for write, given the built-in scales when it has none.
  static KaSmartPtr<KaDbObject> openScaleList(KaDbDatabase* pDb);

private:
  KaDbDatabase* m_pDb = nullptr;
  bool m_view = false;
  mutable KaDbObjectContextPtr m_pCurrent;
  Contexts m_contexts;
  bool m_filled = false;
};

#endif
