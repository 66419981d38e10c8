#ifndef KA_LY_BOOL_EXPR_H
#define KA_LY_BOOL_EXPR_H

#include "KaLyAndExpr.h"

// A parsed layer filter expression: a disjunction of conjunctions; it owns them.
class KA_EXPORT KaLyBoolExpr
{
public:
  virtual ~KaLyBoolExpr() = default;
  virtual const KaArray<KaLyAndExpr*>& getAndExprs() const = 0;
};

class KA_EXPORT KaLyBoolExprImpl : public KaLyBoolExpr
{
public:
  explicit KaLyBoolExprImpl(const KaArray<KaLyAndExpr*>& alternatives);
  ~KaLyBoolExprImpl() override;
  KaLyBoolExprImpl(const KaLyBoolExprImpl&) = delete;
  KaLyBoolExprImpl& operator=(const KaLyBoolExprImpl&) = delete;

  const KaArray<KaLyAndExpr*>& getAndExprs() const override { return m_alternatives; }
  // No alternative at all holds.
  bool filter(const KaDbLayerTableRecord* pLayer, KaDbDatabase* pDb) const;

private:
  KaArray<KaLyAndExpr*> m_alternatives;
};

#endif
