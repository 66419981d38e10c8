#ifndef KA_LY_LAYER_FILTER_IMPL_H
#define KA_LY_LAYER_FILTER_IMPL_H

#include <functional>
#include <memory>

#include "KaLyFilterExprParser.h"
#include "KaLyLayerFilter.h"

class KaDbDatabase;

// The record of a layer filter: name, nesting, expression; layer groups derive their record from it.
class KA_EXPORT KaLyLayerFilterImpl
{
public:
  KaLyLayerFilterImpl() = default;
  virtual ~KaLyLayerFilterImpl() = default;
  KaLyLayerFilterImpl(const KaLyLayerFilterImpl&) = delete;
  KaLyLayerFilterImpl& operator=(const KaLyLayerFilterImpl&) = delete;

  const KaString& name() const { return m_name; }
  bool setName(const KaString& name);
  KaLyLayerFilter* parent() const { return m_pParent; }
  void setParent(KaLyLayerFilter* pParent) { m_pParent = pParent; }
  const KaLyLayerFilterArray& getNestedFilters() const { return m_nested; }
  void addNested(KaLyLayerFilter* pThis, KaLyLayerFilter* pFilter);
  void removeNested(KaLyLayerFilter* pFilter);

  virtual bool isIdFilter() const { return false; }
  // The parent's test first, then the expression (none passes every layer).
  virtual bool filter(const KaDbLayerTableRecord* pLayer) const;
  const KaString& filterExpression() const { return m_expression; }
  const KaLyBoolExpr* filterExpressionTree() const { return m_pTree.get(); }
  KaResult setFilterExpression(const KaString& text, KaLyFilterExprParser::Outcome* pWhy);
  virtual KaResult readFrom(KaLyLayerFilter* pThis, KaDbDxfFiler* pFiler);
  virtual void writeTo(KaDbDxfFiler* pFiler) const;

protected:
  bool parentPasses(const KaDbLayerTableRecord* pLayer) const;
  // The items of a stored filter: its name and version here, every other group code handed to `other`.
  void readItems(KaLyLayerFilter* pThis, KaDbDxfFiler* pFiler, const std::function<void(int code)>& other);

private:
  KaString m_name;
  KaLyLayerFilter* m_pParent = nullptr;
  KaLyLayerFilterArray m_nested;
  KaString m_expression;
  std::unique_ptr<KaLyBoolExprImpl> m_pTree;
  KaDbDatabase* m_pDb = nullptr;
};

#endif
