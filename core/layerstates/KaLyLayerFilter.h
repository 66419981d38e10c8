#ifndef KA_LY_LAYER_FILTER_H
#define KA_LY_LAYER_FILTER_H

#include "KaArray.h"
#include "KaLyFilterExprParser.h"
#include "KaRxMembers.h"

class KaDbDxfFiler;
class KaDbLayerTableRecord;
class KaLyLayerFilter;
class KaLyLayerFilterImpl;
class KaLySystemInternals;

using KaLyLayerFilterArray = KaArray<KaSmartPtr<KaLyLayerFilter>>;

// A named, nestable selection of layers by a filter expression (NAME=="W*" AND LOCKED=="False").
// Transient: the layer filter manager keeps the user's filters in the drawing. A layer passes when it
// passes this filter's own test and every filter above it. The allow... answers are advice to callers.
class KA_EXPORT KaLyLayerFilter : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaLyLayerFilter);

  KaLyLayerFilter();
  // For derived classes that install their own record.
  explicit KaLyLayerFilter(KaLySystemInternals*);
  ~KaLyLayerFilter() override;

  virtual KaString name() const;
  // False, name unchanged, for a name with any of < > / \ " : ; ? * | , = `.
  virtual bool setName(const KaString& name);
  virtual bool allowRename() const { return true; }
  virtual KaLyLayerFilter* parent() const;
  virtual const KaLyLayerFilterArray& getNestedFilters() const;
  // Appends; the filter names this one as its parent. A filter that is this one or one of its parents is not
  // added (a ring of parents).
  virtual void addNested(KaLyLayerFilter* pFilter);
  // Clears the filter's parent even when it is not nested here.
  virtual void removeNested(KaLyLayerFilter* pFilter);
  virtual KaResult generateNested() { return eOk; }
  virtual bool dynamicallyGenerated() const { return false; }
  virtual bool allowNested() const { return true; }
  virtual bool allowDelete() const { return true; }
  virtual bool isProxy() const { return false; }
  virtual bool isIdFilter() const;
  // Evaluating may open linetypes, layouts and viewports, whose errors are thrown.
  virtual bool filter(const KaDbLayerTableRecord* pLayer) const;
  virtual KaString filterExpression() const;
  // Empty clears. A text that does not parse: 5, nothing changed, *pWhy tells where.
  virtual KaResult setFilterExpression(const KaString& text, KaLyFilterExprParser::Outcome* pWhy = nullptr);
  // Only the same filter compares equal.
  virtual bool compareTo(const KaLyLayerFilter* pOther) const;
  // Items 90 (ignored), 300 name, 301 expression (330 layer ids for groups); unknown ones skipped. 0.
  virtual KaResult readFrom(KaDbDxfFiler* pFiler);
  virtual void writeTo(KaDbDxfFiler* pFiler) const;

  const KaLyBoolExpr* filterExpressionTree() const;

private:
  friend class KaLySystemInternals;
  KaLyLayerFilterImpl* m_pImpl = nullptr;
};

using KaLyLayerFilterPtr = KaSmartPtr<KaLyLayerFilter>;

#endif
