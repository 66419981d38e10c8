#ifndef KA_LY_AND_EXPR_H
#define KA_LY_AND_EXPR_H

#include "KaArray.h"
#include "KaLyRelExpr.h"

// A conjunction of relations; it owns them.
class KA_EXPORT KaLyAndExpr
{
public:
  virtual ~KaLyAndExpr() = default;
  virtual const KaArray<KaLyRelExpr*>& getRelExprs() const = 0;
};

class KA_EXPORT KaLyAndExprImpl : public KaLyAndExpr
{
public:
  explicit KaLyAndExprImpl(const KaArray<KaLyRelExpr*>& relations);
  ~KaLyAndExprImpl() override;
  KaLyAndExprImpl(const KaLyAndExprImpl&) = delete;
  KaLyAndExprImpl& operator=(const KaLyAndExprImpl&) = delete;

  const KaArray<KaLyRelExpr*>& getRelExprs() const override { return m_relations; }
  // Every relation is evaluated; none at all holds.
  bool filter(const KaDbLayerTableRecord* pLayer, KaDbDatabase* pDb) const;

private:
  KaArray<KaLyRelExpr*> m_relations;
};

#endif
